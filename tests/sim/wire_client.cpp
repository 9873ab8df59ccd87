/*
 * Plays the tool's end of the serial line on a pty slave and builds the frames that are sent over
 * it. Received bytes are collected either up to a count within a time limit or until the line
 * falls quiet. The frame builders compute lengths and checksums themselves, so tests give only the
 * command and its data.
 */
#include "tests/sim/wire_client.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

#include "sim/pty_port.h"

namespace vk6test {

// O_NOCTTY keeps the pty from becoming the test's controlling terminal.
WireClient::WireClient(const std::string& slavePath, uint32_t speed) {
    fd_ = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open " + slavePath);
    SetSpeed(speed);
}

WireClient::~WireClient() {
    if (fd_ >= 0) ::close(fd_);
}

void WireClient::SetSpeed(uint32_t speed) {
    if (!vk6sim::MakeRaw(fd_, speed)) throw std::runtime_error("cannot set the line speed");
}

// write may take only part of the bytes, so the loop continues from where it stopped.
void WireClient::Send(const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) throw std::runtime_error("write failed");
        done += static_cast<size_t>(n);
    }
}

// The limit covers the whole read, not each chunk. On timeout it returns what has arrived, so
// callers must check the size.
Bytes WireClient::Read(size_t count, std::chrono::milliseconds limit) {
    Bytes out;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (out.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        uint8_t buf[4096];
        // Takes no more than is still wanted; surplus bytes stay for the next read.
        const ssize_t n = ::read(fd_, buf, std::min(sizeof buf, count - out.size()));
        if (n > 0) out.insert(out.end(), buf, buf + n);
    }
    return out;
}

// The quiet time starts again after each chunk, so a steady sender keeps this reading.
Bytes WireClient::ReadUntilQuiet(std::chrono::milliseconds quiet) {
    Bytes out;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) return out;
        uint8_t buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) return out;
        out.insert(out.end(), buf, buf + n);
    }
}

Bytes WireClient::Exchange(const Bytes& bytes, size_t replyLength) {
    Send(bytes);
    return Read(replyLength);
}

// Makes a frame including its checksum add up to zero modulo 256: 58 01 FF sums to 58, so the
// result is A8.
uint8_t ComplementSum(const Bytes& bytes) {
    uint8_t sum = 0;
    for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
    return static_cast<uint8_t>(-sum);
}

uint8_t PlainSum(const Bytes& bytes) {
    uint8_t sum = 0;
    for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
    return sum;
}

// Works from the lowest bit up, with the polynomial bit-reversed to match. Zero length gives
// ~0xFFFF = 0.
uint16_t CrcX25Bitwise(const uint8_t* data, size_t length) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
    }
    return static_cast<uint16_t>(~crc);
}

// The length field is one byte, so data may hold at most 255 bytes. Letter 0x4F with data 93 gives
// 02 00 4F 01 93 03 E8 0D.
Bytes ReaderFrame(uint8_t letter, const Bytes& data) {
    Bytes f;
    f.reserve(data.size() + 7);
    for (uint8_t b : {uint8_t{0x02}, uint8_t{0x00}, letter, static_cast<uint8_t>(data.size())})
        f.push_back(b);
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(0x03);
    f.push_back(PlainSum(f));
    f.push_back(0x0D);
    return f;
}

// The same one-byte length limit applies. Command 0x58 with data FF becomes 58 01 FF A8.
Bytes BootFrame(uint8_t cmd, const Bytes& data) {
    Bytes f;
    f.reserve(data.size() + 3);
    f.push_back(cmd);
    f.push_back(static_cast<uint8_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(ComplementSum(f));
    return f;
}

Bytes Be32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

// a is taken by value, so the caller's bytes stay unchanged.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace vk6test
