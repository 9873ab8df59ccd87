#include "writer/reader/reader_frame.h"

#include <algorithm>

uint8_t FrameSum(std::span<const uint8_t> frame) {
    if (frame.size() < 4) return 0;
    const size_t n = frame[3];
    const size_t end = std::min(frame.size(), n + 5);  // STX through ETX
    uint8_t sum = 0;
    for (size_t i = 0; i < end; ++i) sum = static_cast<uint8_t>(sum + frame[i]);
    return sum;
}

bool ReaderReplyIntact(std::span<const uint8_t> reply) {
    if (reply.size() < 7 || reply[0] != reader::kStx || reply[1] != 0x00) return false;
    const size_t n = reply[3];
    if (reply.size() < n + 7) return false;
    return reply[n + 4] == reader::kEtx && reply[n + 5] == FrameSum(reply) && reply[n + 6] == reader::kCr;
}

std::vector<uint8_t> ReaderFrame(uint8_t letter, std::span<const uint8_t> data) {
    std::vector<uint8_t> frame;
    frame.reserve(data.size() + 7);
    frame.push_back(reader::kStx);
    frame.push_back(0x00);
    frame.push_back(letter);
    frame.push_back(static_cast<uint8_t>(data.size()));
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(reader::kEtx);
    frame.push_back(FrameSum(frame));
    frame.push_back(reader::kCr);
    return frame;
}

bool ModuleTextMatches(const std::array<char, 10>& received) {
    // The comparison runs over the received text up to its NUL: a short text only has to match the
    // expected text's beginning.
    const size_t length = std::find(received.begin(), received.begin() + 9, '\0') - received.begin();
    return std::equal(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(length),
                      reader::kExpectedModule);
}
