// The tool's end of the wire, reduced to plain bytes: the pty slave opened raw, speeds set with termios2,
// and checksums written out here independently of the simulator's own.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vk6test {

using Bytes = std::vector<uint8_t>;

class WireClient {
  public:
    explicit WireClient(const std::string& slavePath, uint32_t speed = 19200);
    ~WireClient();
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    void SetSpeed(uint32_t speed);  // any speed: standard or custom (BOTHER)
    void Send(const Bytes& bytes);
    // Reads until `count` bytes have come or `limit` has passed; returns what came.
    Bytes Read(size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(2000));
    // Reads until the line stays quiet for `quiet`.
    Bytes ReadUntilQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(150));
    // Send, then read exactly the expected reply length.
    Bytes Exchange(const Bytes& bytes, size_t replyLength);

  private:
    int fd_ = -1;
};

// Independent arithmetic: written from the protocol description, not shared with the simulator.
uint8_t ComplementSum(const Bytes& bytes);
uint8_t PlainSum(const Bytes& bytes);
uint16_t CrcX25Bitwise(const uint8_t* data, size_t length);

// 02 00 letter n data 03 sum 0D
Bytes ReaderFrame(uint8_t letter, const Bytes& data);
// cmd size data sum
Bytes BootFrame(uint8_t cmd, const Bytes& data);
Bytes Be32(uint32_t v);
Bytes Concat(Bytes a, const Bytes& b);

}  // namespace vk6test
