// The firmware image held by the controller and its CRC.
#include <algorithm>

#include "crc16.h"
#include "flash_wr_rx_cont.h"

void TFlashWrRXCont::ImageReset() {
    FirmwareImage.assign(static_cast<size_t>(map_.romEnd - map_.romStart) + 1, 0xFF);
    ImagePresent = false;
}

void TFlashWrRXCont::ImageLoadEmbedded(std::span<const uint8_t> resource) {
    // Copied from offset 0 without clearing; a longer resource grows the image.
    if (FirmwareImage.size() < resource.size()) FirmwareImage.resize(resource.size(), 0xFF);
    std::copy(resource.begin(), resource.end(), FirmwareImage.begin());
    ImagePresent = true;
}

uint16_t TFlashWrRXCont::ImageCrc() const {
    // ROM start through the CRC end; never past the image, whatever the map says now.
    const size_t covered =
        map_.crcEnd >= map_.romStart ? static_cast<size_t>(map_.crcEnd - map_.romStart) + 1 : 0;
    const size_t length = std::min(covered, FirmwareImage.size());
    return Crc16X25(std::span<const uint8_t>(FirmwareImage.data(), length));
}
