// The firmware image the update writes: its bytes (offset i holds the byte for ROM start + i), where they
// came from, the ROM range they were laid out for, the imports of HEX and MOT files, and its CRC.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "writer/cpu_profiles.h"
#include "writer/host.h"
#include "writer/image/image_checks.h"
#include "writer/image/image_import.h"
#include "writer/target_map.h"
#include "writer/writer_log.h"

// Everything held of an image, taken from one controller and given to another: one image, read and judged
// once, for every module of a run.
struct ImageState {
    std::vector<uint8_t> bytes;
    bool present = false;
    ImageOrigin origin = ImageOrigin::Erased;
    ImageLayout layout;
    // An imported file that holds no byte below the protected top: an update would write nothing of the
    // file, only the rest of the image under its name. The update refuses such an image; loading the
    // built-in image or another file clears it.
    bool fileWithoutData = false;
    uint64_t importedBytes = 0;  // data bytes the last import wrote (its "[nBytes]" total)
    // The last import as the parser ended it (a failed record's line), and what the rest of the image
    // held: Motorola starts erased; Intel overlays the image it finds when that image is present and laid
    // out for the current ROM range, else it starts erased as well.
    ImportOutcome lastImport;
    ImageOrigin lastImportBase = ImageOrigin::Erased;
};

class FirmwareImage {
    // The import's texts keep the controller's translation context.
    Q_DECLARE_TR_FUNCTIONS(TFlashWrRXCont)

  public:
    // The map is the controller's, kept by reference: a ROM size changed later is the one judged.
    FirmwareImage(const TargetMap& map, Host& host, const WriterLog& log);

    const std::vector<uint8_t>& Bytes() const { return state_.bytes; }
    // For callers that lay an image out by hand (tests, benchmarks): the bytes to change in place.
    std::vector<uint8_t>& MutableBytes() { return state_.bytes; }
    bool Present() const { return state_.present; }
    ImageOrigin Origin() const { return state_.origin; }
    const ImageLayout& Layout() const { return state_.layout; }
    bool FileWithoutData() const { return state_.fileWithoutData; }
    uint64_t ImportedBytes() const { return state_.importedBytes; }
    const ImportOutcome& LastImport() const { return state_.lastImport; }
    ImageOrigin LastImportBase() const { return state_.lastImportBase; }

    const ImageState& State() const { return state_; }
    void Restore(const ImageState& state) { state_ = state; }

    // An erased image of the ROM range in force, present no more.
    void Reset();
    // Copied from offset 0 without clearing; a longer resource grows the image.
    void LoadEmbedded(std::span<const uint8_t> resource);
    // The sample image built into the program (the Qt resource of vk6_resources, which the writer links).
    void LoadBuiltIn();
    // CRC-16/X-25 of ROM start through the CRC end, never past the image.
    uint16_t Crc() const;
    // SHA-256 of the bytes the update writes (the CRC's range), for logs and reports.
    QString Sha256() const;
    // Why an update must not start with the image as it is (the ROM size may have changed since it was
    // loaded) for a chip erased by `erase`; ImageRefusal::None when it may.
    ImageRefusal UpdateRefusal(const ErasePlan& erase) const;

    // True when a .HEX or .MOT file was imported without error. A file that cannot be read changes
    // nothing, logs nothing and returns false with the reason in *readError.
    [[nodiscard]] bool ImportFile(const QString& path, QString* readError = nullptr);
    [[nodiscard]] bool ImportIntelHex(const QString& path, QString* readError = nullptr);
    [[nodiscard]] bool ImportMotorola(const QString& path, QString* readError = nullptr);

  private:
    bool Import(const QString& path, QString* readError, ImageFileKind kind);

    const TargetMap& map_;
    Host& host_;
    const WriterLog& log_;
    ImageState state_;
};
