// What must hold of the firmware image before an update may open the port, as pure functions: the window's
// update command and vk6update-cli refuse through the same checks, with the same texts.
#pragma once

#include <QString>
#include <cstdint>
#include <span>

#include "writer/image/image_import.h"
#include "writer/target_map.h"

// The ROM range an image's bytes were laid out for: offset 0 holds the byte for romStart.
struct ImageLayout {
    uint32_t romStart = 0;
    uint64_t bytes = 0;
    bool operator==(const ImageLayout&) const = default;
};

// The built-in image is a plain copy of the 256 KB ROM from here.
inline constexpr uint32_t kEmbeddedImageStart = 0xFFFC0000u;

ImageLayout LayoutOf(const TargetMap& map);
// The image's pages land where they belong only when it was laid out for exactly this map's ROM range.
bool LayoutFitsMap(const ImageLayout& layout, size_t imageBytes, const TargetMap& map);
// A byte other than 0xFF from ROM start through the CRC end: something the page loop would write.
bool HasDataBelowProtectedTop(std::span<const uint8_t> image, const TargetMap& map);

// NoFileData: the image stands for a file that brought nothing below the protected top. RomNotMapped: the
// chip's erase blocks cannot cover the ROM range of the map (a ROM size the chip does not come with).
// ErasePlanGap: a page to be written lies outside what the erase plan clears; a fault of the plan, never to
// reach the wire.
enum class ImageRefusal { None, NoImage, NoFileData, WrongRange, Blank, RomNotMapped, ErasePlanGap };

// Where the image's bytes came from: what an Intel import overlays and what the reports call the rest.
enum class ImageOrigin { Erased, Embedded, File };
// "erased", "embedded", "previous file"
QString ImageBaseName(ImageOrigin base);

// The first reason not to start an update with this image, in the order the user has to fix them.
// fileWithoutData: the image stands for a file that brought no byte below the protected top.
ImageRefusal CheckImageForUpdate(bool present, const ImageLayout& layout, std::span<const uint8_t> image,
                                 const TargetMap& map, bool fileWithoutData);

// What the chip's erase plan allows (writer/erase_plan.h): RomNotMapped, ErasePlanGap or None.
struct ErasePlan;
ImageRefusal CheckErasePlanForUpdate(const ErasePlan& plan, std::span<const uint8_t> image,
                                     const TargetMap& map);

// The forced log line for a refusal, in the tool's language like the run's other lines.
QString RefusalLogLine(ImageRefusal refusal, const ImageLayout& layout, const TargetMap& map);
// The same reason for the command line and its JSON, and a token for scripts.
QString RefusalReason(ImageRefusal refusal, const ImageLayout& layout, const TargetMap& map);
QString RefusalToken(ImageRefusal refusal);

// A file named for an update that holds no data for the ROM below its protected top (the part an update
// writes): the update would write the rest of the image (the built-in firmware for an Intel file) under
// the file's name. The forced log line, the reason (with what the update would do instead, when the rest
// is known) and its token.
QString NoFileDataLogLine();
QString NoFileDataReason(const TargetMap& map);
QString NoFileDataReason(const TargetMap& map, ImageOrigin base);
QString NoFileDataToken();

// After a good import: how many bytes came from the file and what the rest of the image is (forced line).
QString ImportSummaryLine(uint64_t bytesFromFile, ImageOrigin base);
// After a failed import: the record to fix, for the log (the tool's language) and for the command line
// (English, as the JSON carries it).
QString ImportFailureLogLine(const ImportOutcome& outcome, const TargetMap& map);
QString ImportFailureReason(const ImportOutcome& outcome, const TargetMap& map);

// Before a file is imported: empty when it is a .HEX/.MOT that is a readable regular file of sane size.
QString ImageFileProblem(const QString& path);
// The window's log line after "NG: Read ROM Data" for a file of another type.
QString UnknownImageTypeLogLine();
