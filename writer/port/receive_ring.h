// The receive ring: every byte from the port lands here; protocol code takes bytes by position.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class ReceiveRing {
  public:
    static constexpr size_t kSize = 16384;

    // Unread count: write - read, wrapped. No overflow detection: more than kSize - 1 unread bytes
    // wrap the count and overwrite the oldest bytes (replies are far smaller and the ring is cleared
    // before each command).
    size_t Available() const { return (writePos_ + kSize - readPos_) % kSize; }
    void Put(uint8_t byte) {
        storage_[writePos_] = byte;
        writePos_ = (writePos_ + 1) % kSize;
    }
    // Takes the byte at the read position whether or not it is unread; callers check Available() first.
    uint8_t Get() {
        const uint8_t byte = storage_[readPos_];
        readPos_ = (readPos_ + 1) % kSize;
        return byte;
    }
    // Byte at a ring index, not consumed; any index is reduced into the storage.
    uint8_t Peek(size_t index) const { return storage_[index % kSize]; }
    void Clear() { writePos_ = readPos_ = 0; }

    size_t WritePos() const { return writePos_; }
    size_t ReadPos() const { return readPos_; }
    // For tests and diagnostics: place both positions anywhere in the ring.
    void SetPositions(size_t writePos, size_t readPos) {
        writePos_ = writePos % kSize;
        readPos_ = readPos % kSize;
    }

  private:
    std::array<uint8_t, kSize> storage_{};
    size_t writePos_ = 0;
    size_t readPos_ = 0;
};
