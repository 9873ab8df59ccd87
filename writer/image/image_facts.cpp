#include "writer/image/image_facts.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cstring>

uint32_t ByteSum(std::span<const uint8_t> bytes) {
    uint32_t sum = 0;
    for (const uint8_t b : bytes) sum += b;
    return sum;
}

std::span<const uint8_t> WrittenPart(std::span<const uint8_t> image, const TargetMap& map) {
    if (map.crcEnd < map.romStart) return {};
    const uint64_t covered = uint64_t{map.crcEnd} - map.romStart + 1;
    return image.first(static_cast<size_t>(std::min<uint64_t>(covered, image.size())));
}

QString WrittenPartSha256(std::span<const uint8_t> image, const TargetMap& map) {
    const std::span<const uint8_t> part = WrittenPart(image, map);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(
        QByteArrayView(reinterpret_cast<const char*>(part.data()), static_cast<qsizetype>(part.size())));
    return QString::fromLatin1(hash.result().toHex());
}

std::optional<QString> ImageRomVersion(std::span<const uint8_t> image, const TargetMap& map) {
    constexpr size_t kBlockBytes = 16;
    if (kVersionBlockAddress < map.romStart) return std::nullopt;
    const uint64_t offset = uint64_t{kVersionBlockAddress} - map.romStart;
    if (offset + kBlockBytes > image.size()) return std::nullopt;
    const uint8_t* block = image.data() + offset;
    if (std::memcmp(block, "VK6ROM", 6) != 0 || block[15] != 0x00) return std::nullopt;
    return QString::fromLatin1(reinterpret_cast<const char*>(block + 6), 9);
}
