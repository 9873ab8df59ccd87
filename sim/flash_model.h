// The user ROM of the RX chip: erase sets a block to 0xFF, programming needs an aligned 256-byte page inside
// the user area over erased bytes, and the top 16 KB (resident boot program) can be neither erased nor
// programmed. Optionally mirrored into a file, written through on every change, so a killed simulator leaves
// the flash as a power cut would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/cpu_profile.h"

namespace vk6sim {

enum class FlashResult { Ok, OutOfRange, Misaligned, Protected, NotErased, Locked };

class FlashModel {
  public:
    // `content` maps romStart..0xFFFFFFFF; a shorter content is placed at the top, the rest is blank.
    FlashModel(CpuKind cpu, uint32_t romSize, const std::vector<uint8_t>& content);
    ~FlashModel();
    FlashModel(const FlashModel&) = delete;
    FlashModel& operator=(const FlashModel&) = delete;

    // Loads `path` when it exists (its size must equal the ROM size), else creates it from the current
    // content; from then on every change is written through. Throws std::runtime_error.
    void AttachFile(const std::string& path);

    uint32_t romStart() const { return romStart_; }
    uint32_t romSize() const { return static_cast<uint32_t>(bytes_.size()); }
    CpuKind cpu() const { return cpu_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    bool Contains(uint32_t address, uint32_t length) const;

    FlashResult Erase(const EraseBlock& block);
    FlashResult ProgramPage(uint32_t address, const uint8_t* data256);
    std::optional<std::vector<uint8_t>> Read(uint32_t address, uint32_t length) const;

    // Blank check of the user area below the boot area.
    bool UserAreaBlank() const;
    // CRC-16/X-25 from the ROM start through 0xFFFFBFFF, as the resident 0x9F command reports it.
    uint16_t Crc() const;
    // 32-bit sum of every byte of the user area.
    uint32_t ByteSum() const;
    std::optional<std::string> Version() const;
    bool FirmwareValid() const { return Version().has_value(); }

    // Lock bits, one per erase block; effective only while enabled.
    bool LockBitSet(uint32_t address) const;
    FlashResult SetLockBit(uint32_t address);
    void SetLockingEnabled(bool on);
    bool lockingEnabled() const { return lockingEnabled_; }

  private:
    std::optional<size_t> BlockIndex(uint32_t address) const;
    void WriteThrough(uint32_t offset, uint32_t length);
    void SaveLocks();

    CpuKind cpu_;
    uint32_t romStart_;
    std::vector<uint8_t> bytes_;
    std::vector<EraseBlock> blocks_;
    std::vector<uint8_t> locks_;  // 1 = locked
    bool lockingEnabled_ = true;
    int fd_ = -1;
    std::string lockPath_;
};

}  // namespace vk6sim
