/*
 * Keeps the simulated EEPROM as three word arrays and serves reads and writes by kind, start word
 * and count. Read and Write both let AreaFor turn the kind into a pointer, a length and a write
 * permission, then check the 1-based range against it. The factory block is what Initialise and
 * FactoryReset copy over the data block. Once AttachFile has set a path, Write, Initialise and
 * FactoryReset end in Save, which rewrites the whole file.
 */
#include "sim/eeprom_model.h"

#include <fstream>
#include <iterator>

namespace vk6sim {

namespace {

struct Slice {
    int firstWord;  // in the data block, counted from 1
    int length;
};
// Kinds 0 to 3 cover the data block without gaps.
constexpr Slice kSlices[] = {{1, 20}, {21, 10}, {31, 8}, {39, 24}};
constexpr int kScanModeWord = 2;

}  // namespace

bool IsFirmwareDefaultWord(int word) {
    return word == 26 || word == 32 || (word >= 40 && word <= 62);
}

EepromBlock FirmwareDefaults(const std::string& romVersion) {
    uint32_t h = 2166136261u;
    for (char c : romVersion) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    EepromBlock block{};
    for (int w = 1; w <= kEepromWords; ++w) {
        // The hash runs on from the version text into the word numbers, so one version gives the
        // same block on every run. The constructor and Initialise take only the firmware words
        // from it.
        h = (h ^ static_cast<uint32_t>(w)) * 16777619u;
        block[w - 1] = static_cast<uint16_t>(h >> 8);
    }
    block[kRefPowerWord - 1] = 250;  // reference power: mid of the 200-300 window
    return block;
}

EepromModel::EepromModel(const std::string& factoryFirmwareVersion, uint32_t serial) {
    const EepromBlock defaults = FirmwareDefaults(factoryFirmwareVersion);
    for (int w = 1; w <= kEepromWords; ++w)
        factory_[w - 1] =
            IsFirmwareDefaultWord(w) ? defaults[w - 1] : static_cast<uint16_t>(0x0100 * w + 0x5A);
    // Word 1 takes the low half of the serial, word 2 the high half: serial 0x00012345 turns
    // 0x015A into 0x221F and 0x025A into 0x025B. Done before the copy to data_, so both blocks
    // carry it.
    factory_[0] = static_cast<uint16_t>(factory_[0] ^ (serial & 0xFFFF));
    factory_[1] = static_cast<uint16_t>(factory_[1] ^ (serial >> 16));
    data_ = factory_;
    // Settings a user changed in the field; the restore after an update must bring them back.
    for (int w = 1; w <= 20; ++w) data_[w - 1] = static_cast<uint16_t>(data_[w - 1] ^ 0x0F0F);
    data_[kRefPowerWord - 1] = 262;
    for (int i = 0; i < kRc663Words; ++i) rc663_[i] = static_cast<uint16_t>(0xC600 + i);
}

void EepromModel::AttachFile(const std::string& path) {
    path_ = path;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t kTotal = 2 * (2 * kEepromWords + kRc663Words);
    // The total is 504 bytes. A missing file reads as empty, so it is created here.
    if (raw.size() != kTotal) {
        Save();
        return;
    }
    size_t i = 0;
    auto next = [&]() {
        // Without the uint8_t casts a char of 0x80 or more could be sign-extended over the other
        // byte.
        const uint16_t v =
            static_cast<uint16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8);
        i += 2;
        return v;
    };
    for (auto& w : factory_) w = next();
    for (auto& w : data_) w = next();
    for (auto& w : rc663_) w = next();
}

void EepromModel::Save() const {
    if (path_.empty()) return;
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    auto put = [&](uint16_t w) {
        out.put(static_cast<char>(w & 0xFF));
        out.put(static_cast<char>(w >> 8));
    };
    for (auto w : factory_) put(w);
    for (auto w : data_) put(w);
    for (auto w : rc663_) put(w);
}

std::optional<EepromModel::Area> EepromModel::AreaFor(uint8_t kind) const {
    // Area holds a mutable pointer for Write; the const caller, Read, only copies from it.
    auto* self = const_cast<EepromModel*>(this);
    if (kind <= 3) return Area{self->data_.data() + kSlices[kind].firstWord - 1, kSlices[kind].length, true};
    if (kind == 255) return Area{self->data_.data(), kEepromWords, true};
    if (kind == 254) return Area{self->factory_.data(), kEepromWords, false};
    return Area{self->rc663_.data(), kRc663Words, true};
}

std::optional<std::vector<uint16_t>> EepromModel::Read(uint8_t kind, uint8_t startWord, uint8_t count) const {
    auto area = AreaFor(kind);
    // In kind 2, 8 words long, start 5 allows a count of at most 4.
    if (!area || startWord < 1 || count < 1 || startWord - 1 + count > area->length) return std::nullopt;
    return std::vector<uint16_t>(area->words + startWord - 1, area->words + startWord - 1 + count);
}

bool EepromModel::Write(uint8_t kind, uint8_t startWord, const std::vector<uint16_t>& words) {
    auto area = AreaFor(kind);
    const int count = static_cast<int>(words.size());
    if (!area || !area->writable || startWord < 1 || count < 1 || startWord - 1 + count > area->length)
        return false;
    for (int i = 0; i < count; ++i) area->words[startWord - 1 + i] = words[i];
    Save();
    return true;
}

void EepromModel::Initialise(const EepromBlock& defaults, std::optional<uint8_t> scanMode) {
    for (int w = 1; w <= kEepromWords; ++w)
        if (IsFirmwareDefaultWord(w)) factory_[w - 1] = defaults[w - 1];
    data_ = factory_;
    // Must follow the copy, which would overwrite it.
    if (scanMode) data_[kScanModeWord - 1] = *scanMode;
    Save();
}

void EepromModel::FactoryReset() {
    data_ = factory_;
    Save();
}

}  // namespace vk6sim
