// The R/W's EEPROM as its reader firmware presents it: a factory block and a data block of 62 words each
// (words counted from 1), and the RC663 front end's own area. Words are 16 bits, sent low byte first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vk6sim {

inline constexpr int kEepromWords = 62;
inline constexpr int kRc663Words = 128;
inline constexpr int kRefPowerWord = 41;

using EepromBlock = std::array<uint16_t, kEepromWords>;

// Words the initialisation takes from the running firmware: 26, 32 and 40 to 62.
bool IsFirmwareDefaultWord(int word);
// The firmware's defaults for those words; they differ between firmware versions.
EepromBlock FirmwareDefaults(const std::string& romVersion);

class EepromModel {
  public:
    // A module as it leaves the factory, with the defaults of the firmware it was built with and the user
    // settings changed from the factory values. Its serial number is part of its factory data (words 1
    // and 2, mixed into the factory values): two modules of different serials have different factory
    // blocks, as two real modules have their own calibration.
    explicit EepromModel(const std::string& factoryFirmwareVersion, uint32_t serial = 0);

    // Loads the file when it exists, else writes the current content there; later changes write through.
    void AttachFile(const std::string& path);

    // kind 0-3: slices of the data block; 255: the whole data block; 254: the factory block (read only);
    // other kinds: the RC663 area. nullopt when the words lie outside the area.
    std::optional<std::vector<uint16_t>> Read(uint8_t kind, uint8_t startWord, uint8_t count) const;
    bool Write(uint8_t kind, uint8_t startWord, const std::vector<uint16_t>& words);
    // Refresh the factory block's firmware words from `defaults`, then copy it into the data block.
    void Initialise(const EepromBlock& defaults, std::optional<uint8_t> scanMode);
    void FactoryReset();

    const EepromBlock& factory() const { return factory_; }
    const EepromBlock& data() const { return data_; }

  private:
    struct Area {
        uint16_t* words;
        int length;
        bool writable;
    };
    std::optional<Area> AreaFor(uint8_t kind) const;
    void Save() const;

    EepromBlock factory_{};
    EepromBlock data_{};
    std::array<uint16_t, kRc663Words> rc663_{};
    std::string path_;
};

}  // namespace vk6sim
