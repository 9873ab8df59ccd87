/*
 * Holds the ROM as one byte vector that starts at romStart_ and ends at address 0xFFFFFFFF, with
 * one lock byte per erase block beside it. Erase and ProgramPage check range, boot area and lock
 * before they touch a byte, then hand the changed stretch to WriteThrough. Lock changes go to a
 * second file through SaveLocks. Until AttachFile has run, both of these return without writing
 * and the model lives in memory only.
 */
#include "sim/flash_model.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "sim/checksums.h"
#include "sim/sample_firmware.h"

namespace vk6sim {

FlashModel::FlashModel(CpuKind cpu, uint32_t romSize, const std::vector<uint8_t>& content)
    : cpu_(cpu), romStart_(static_cast<uint32_t>(0x100000000ull - romSize)), bytes_(romSize, 0xFF) {
    // Content longer than the ROM loses its front, since both ends are aligned at the top address.
    // A 256 KB ROM starts at 0xFFFC0000.
    const size_t n = std::min<size_t>(content.size(), romSize);
    std::copy(content.end() - static_cast<std::ptrdiff_t>(n), content.end(),
              bytes_.end() - static_cast<std::ptrdiff_t>(n));
    blocks_ = EraseBlocks(cpu, romStart_);
    locks_.assign(blocks_.size(), 0);
}

FlashModel::~FlashModel() {
    if (fd_ >= 0) ::close(fd_);
}

void FlashModel::AttachFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    ::fstat(fd, &st);
    // O_CREAT leaves a new file at size 0, so an empty file counts as new and is filled from
    // memory below.
    if (st.st_size != 0) {
        if (static_cast<uint64_t>(st.st_size) != bytes_.size()) {
            ::close(fd);
            throw std::runtime_error(path + " does not match the ROM size");
        }
        if (::pread(fd, bytes_.data(), bytes_.size(), 0) != static_cast<ssize_t>(bytes_.size())) {
            ::close(fd);
            throw std::runtime_error("cannot read " + path);
        }
    }
    // Set only after a good load, so the throwing paths above close the descriptor themselves. It
    // must come before WriteThrough, which does nothing while fd_ is negative.
    fd_ = fd;
    if (st.st_size == 0) WriteThrough(0, romSize());
    lockPath_ = path + ".locks";
    std::ifstream locks(lockPath_, std::ios::binary);
    std::vector<char> saved((std::istreambuf_iterator<char>(locks)), std::istreambuf_iterator<char>());
    // One byte per block plus the enable flag at the end, as SaveLocks writes them. With a missing
    // file or another length the current lock state stays.
    if (saved.size() == locks_.size() + 1) {
        for (size_t i = 0; i < locks_.size(); ++i) locks_[i] = saved[i] ? 1 : 0;
        lockingEnabled_ = saved.back() != 0;
    }
}

void FlashModel::WriteThrough(uint32_t offset, uint32_t length) {
    if (fd_ < 0) return;
    size_t done = 0;
    while (done < length) {
        // pwrite may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::pwrite(fd_, bytes_.data() + offset + done, length - done, offset + done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

void FlashModel::SaveLocks() {
    if (lockPath_.empty()) return;
    std::ofstream out(lockPath_, std::ios::binary | std::ios::trunc);
    for (uint8_t l : locks_) out.put(static_cast<char>(l));
    out.put(lockingEnabled_ ? 1 : 0);
}

bool FlashModel::Contains(uint32_t address, uint32_t length) const {
    if (address < romStart_) return false;
    // The sum needs 64 bits: 0xFFFFFF00 plus 256 is exactly 0x100000000, which would wrap to 0 in
    // 32 bits.
    return uint64_t{address} + length <= 0x100000000ull && length <= bytes_.size();
}

std::optional<size_t> FlashModel::BlockIndex(uint32_t address) const {
    for (size_t i = 0; i < blocks_.size(); ++i)
        if (address >= blocks_[i].start && address - blocks_[i].start < blocks_[i].size) return i;
    return std::nullopt;
}

FlashResult FlashModel::Erase(const EraseBlock& block) {
    if (!Contains(block.start, block.size)) return FlashResult::OutOfRange;
    // Tests the end of the block, so one that merely reaches into the boot area is refused as
    // well.
    if (uint64_t{block.start} + block.size > kBootAreaStart) return FlashResult::Protected;
    auto index = BlockIndex(block.start);
    if (index && locks_[*index] && lockingEnabled_) return FlashResult::Locked;
    const uint32_t off = block.start - romStart_;
    std::fill_n(bytes_.begin() + off, block.size, 0xFF);
    WriteThrough(off, block.size);
    if (index && locks_[*index]) {
        locks_[*index] = 0;  // erasing with locking disabled clears the lock bit too
        SaveLocks();
    }
    return FlashResult::Ok;
}

FlashResult FlashModel::ProgramPage(uint32_t address, const uint8_t* data256) {
    if (address % 256 != 0) return FlashResult::Misaligned;
    if (!Contains(address, 256)) return FlashResult::OutOfRange;
    if (address >= kBootAreaStart) return FlashResult::Protected;
    auto index = BlockIndex(address);
    if (index && locks_[*index] && lockingEnabled_) return FlashResult::Locked;
    const uint32_t off = address - romStart_;
    // The whole page is checked before the copy, so a refused page stays unchanged. A page
    // programmed with nothing but 0xFF still counts as erased afterwards.
    for (uint32_t i = 0; i < 256; ++i)
        if (bytes_[off + i] != 0xFF) return FlashResult::NotErased;
    std::memcpy(&bytes_[off], data256, 256);
    WriteThrough(off, 256);
    return FlashResult::Ok;
}

std::optional<std::vector<uint8_t>> FlashModel::Read(uint32_t address, uint32_t length) const {
    if (!Contains(address, length)) return std::nullopt;
    const uint32_t off = address - romStart_;
    return std::vector<uint8_t>(bytes_.begin() + off, bytes_.begin() + off + length);
}

bool FlashModel::UserAreaBlank() const {
    const uint32_t n = kBootAreaStart - romStart_;
    return std::all_of(bytes_.begin(), bytes_.begin() + n, [](uint8_t b) { return b == 0xFF; });
}

uint16_t FlashModel::Crc() const {
    // kCrcEnd is the last address included, hence the + 1.
    return Crc16X25(std::span<const uint8_t>(bytes_.data(), uint64_t{kCrcEnd} - romStart_ + 1));
}

uint32_t FlashModel::ByteSum() const {
    uint32_t sum = 0;
    // Runs over the whole ROM, the boot area included. Even 2 MB of 0xFF adds up to 534773760,
    // well within 32 bits.
    for (uint8_t b : bytes_) sum += b;
    return sum;
}

std::optional<std::string> FlashModel::Version() const {
    return VersionInImage(bytes_, romStart_);
}

void FlashModel::SetLockingEnabled(bool on) {
    lockingEnabled_ = on;
    SaveLocks();
}

bool FlashModel::LockBitSet(uint32_t address) const {
    auto index = BlockIndex(address);
    return index && locks_[*index];
}

FlashResult FlashModel::SetLockBit(uint32_t address) {
    auto index = BlockIndex(address);
    if (!index) return FlashResult::OutOfRange;
    if (blocks_[*index].start >= kBootAreaStart) return FlashResult::Protected;
    // The bit can be set while locking is disabled, but Erase and ProgramPage heed it only once
    // locking is enabled.
    locks_[*index] = 1;
    SaveLocks();
    return FlashResult::Ok;
}

}  // namespace vk6sim
