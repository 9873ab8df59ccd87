// The writer controller: the one object through which the tool talks to the R/W.
//
// It is a façade over parts that own their state: SerialLink (port, receive ring, waits, the last failure),
// ReaderProtocol (the R/W's own frames, the scan, the update gate), BootProtocol (the boot program's frames
// and commands) and FirmwareImage (the image, its imports and its CRC). The operations the window and the
// command-line tool call keep their names and their 1/0 answers here; the update's own steps (boot
// preparation, erase, program, verify, update_steps.cpp and update_checks.cpp) are the controller's, as
// they use every part. It never touches a widget: it reaches the user through Host and LogArea.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "writer/boot/boot_protocol.h"
#include "writer/clock.h"
#include "writer/erase_plan.h"
#include "writer/host.h"
#include "writer/image/firmware_image.h"
#include "writer/key_settings.h"
#include "writer/log_area.h"
#include "writer/port/serial_link.h"
#include "writer/port/serial_port.h"
#include "writer/reader/reader_protocol.h"
#include "writer/retry_count.h"
#include "writer/startup_ui.h"
#include "writer/stop_request.h"
#include "writer/target_map.h"
#include "writer/writer_log.h"
#include "writer/writer_settings.h"

class TFlashWrRXCont {
    Q_DECLARE_TR_FUNCTIONS(TFlashWrRXCont)

  public:
    // Creation takes the main window's settings (kept by reference: the reader scan copies the found port
    // back into them); the port stays closed.
    TFlashWrRXCont(LogArea* logArea, WriterSettings& settings, Host& host, std::unique_ptr<SerialPort> port,
                   Clock& clock, const KeySettings& keys);
    ~TFlashWrRXCont();
    TFlashWrRXCont(const TFlashWrRXCont&) = delete;
    TFlashWrRXCont& operator=(const TFlashWrRXCont&) = delete;

    // --- the parts
    SerialLink& Link() { return link_; }
    const SerialLink& Link() const { return link_; }
    ReaderProtocol& Reader() { return reader_; }
    const ReaderProtocol& Reader() const { return reader_; }
    BootProtocol& Boot() { return boot_; }
    FirmwareImage& Image() { return image_; }
    const FirmwareImage& Image() const { return image_; }
    WriterLog& Log() { return log_; }
    const WriterLog& Log() const { return log_; }
    // Every retry the parts made on a damaged line since the controller was made, by cause.
    RetryCount& Retries() { return retries_; }
    const RetryCount& Retries() const { return retries_; }

    // --- settings and target map
    const SerialTargetBlock& Block() const { return block_; }
    // Copies the main window's serial and target block over the controller's copy.
    void CopyBlock(const SerialTargetBlock& block) { block_ = block; }
    // The main window's settings record.
    WriterSettings& MainSettings() { return mainSettings_; }
    const TargetMap& Map() const { return map_; }
    void SetTargetMap(int32_t cpuKind, int32_t romSizeIndex);
    // What the chip of the CPU kind in force does differently; a kind no row has counts as the default.
    const CpuProfile& Cpu() const { return boot_.Cpu(); }
    const KeySettings& Keys() const { return keys_; }
    Host& HostUi() { return host_; }
    Clock& ClockSource() { return clock_; }

    // --- the log, the update gate and the kept error text
    // The window's display switches (or the CLI's) are the ones that count once set up.
    void ApplyDisplaySwitches(const MainWindowSettings& main);
    void AddLog(const QString& text, bool force) { log_.Add(text, force); }
    bool ReaderReady() const { return reader_.ReaderReady(); }
    bool ReWriteMode() const { return reader_.ReWriteMode(); }
    void SetReWriteMode(bool on) { reader_.SetReWriteMode(on); }
    const QString& ErrorText() const { return reader_.ErrorText(); }
    void ShowErrorBox() { reader_.ShowErrorBox(); }
    const std::array<char, 10>& RomVersionText() const { return reader_.RomVersionText(); }
    const std::array<char, 10>& ModelNameText() const { return reader_.ModelNameText(); }

    // --- stopping at safe points
    void SetStopRequest(std::function<bool()> asked) { stop_.Set(std::move(asked)); }
    // What SetStopRequest set, for a caller that adds a reason of its own and puts it back.
    const std::function<bool()>& StopRequestAsked() const { return stop_.Asked(); }
    bool Stopping() const { return stop_(); }

    // --- serial link
    int OpenPort(uint8_t portNumber) { return link_.OpenPort(portNumber) ? 1 : 0; }
    int OpenPortAt(uint8_t portNumber, int32_t speed) { return link_.OpenPortAt(portNumber, speed) ? 1 : 0; }
    void ClosePort() { link_.ClosePort(); }
    void ReleasePort() { link_.ReleasePort(); }
    bool PortIsOpen() const { return link_.PortIsOpen(); }
    QString PortName() const { return link_.PortName(); }
    void RxClear() { link_.RxClear(); }
    const LinkFailure& LastFailure() const { return link_.LastFailure(); }
    void ClearFailure() { link_.ClearFailure(); }

    // --- reader protocol
    int GetRomVersion(bool log) { return reader_.GetRomVersion(log) ? 1 : 0; }
    int CheckModule(bool log) { return reader_.CheckModule(log) ? 1 : 0; }
    int SetProgramMode() { return reader_.SetProgramMode() ? 1 : 0; }
    void ReadinessCheck(int found, StartupUi& ui) { reader_.ReadinessCheck(found != 0, ui); }
    int StartupConnect(StartupUi& ui, int writeSpeedIndex) {
        return reader_.StartupConnect(ui, writeSpeedIndex) ? 1 : 0;
    }
    int ReaderScan(const QStringList& ports, StartupUi& ui) { return reader_.ReaderScan(ports, ui) ? 1 : 0; }
    int ReaderScanPort(const QString& port, StartupUi& ui) {
        return reader_.ReaderScanPort(port, ui) ? 1 : 0;
    }
    void ListComPorts(QStringList* list) const { reader_.ListComPorts(list); }
    void UseReWriteMode(uint8_t port, int32_t speed) { reader_.UseReWriteMode(port, speed); }

    // --- firmware image
    void ImageReset() { image_.Reset(); }
    void ImageLoadEmbedded(std::span<const uint8_t> resource) { image_.LoadEmbedded(resource); }
    void ImageLoadBuiltIn() { image_.LoadBuiltIn(); }
    uint16_t ImageCrc() const { return image_.Crc(); }
    QString ImageSha256() const { return image_.Sha256(); }
    // Non-zero when a .HEX or .MOT file was imported without error. A file that cannot be read changes
    // nothing, logs nothing and returns 0 with the reason in *readError.
    int ImportImageFile(const QString& path, QString* readError = nullptr) {
        return image_.ImportFile(path, readError) ? 1 : 0;
    }
    int ImportIntelHex(const QString& path, QString* readError = nullptr) {
        return image_.ImportIntelHex(path, readError) ? 1 : 0;
    }
    int ImportMotorola(const QString& path, QString* readError = nullptr) {
        return image_.ImportMotorola(path, readError) ? 1 : 0;
    }
    // One image, read and judged once, for every module of a run.
    using ImageState = ::ImageState;
    ImageState SaveImage() const { return image_.State(); }
    void RestoreImage(const ImageState& state) { image_.Restore(state); }
    // Why an update must not start with the image as it is (the ROM size may have changed since it was
    // loaded); ImageRefusal::None when it may.
    ImageRefusal UpdateRefusal() const { return image_.UpdateRefusal(Cpu().erase); }

    // --- boot commands the window's menu and the update name
    int BitRateMatch() { return boot_.BitRateMatch() ? 1 : 0; }

    // --- update steps (update_steps.cpp)
    // Bit-rate matching, device and clock selection, then the first of `bitRates` the module takes (a
    // refused one is followed by the next). Empty: the block's fixed new bit rate.
    int PrepareBoot(const std::vector<int32_t>& bitRates = {});
    // The boot program's bit rate the last PrepareBoot settled on (0: none).
    int32_t BootBitRate() const { return bootBitRate_; }
    // After a rate the module took but the link did not carry: true, and the slower fixed rate to use
    // (0: no usual rate is slower).
    bool RateNotCarried() const { return rateNotCarried_; }
    int32_t FixedRateToUse() const { return fixedRateToUse_; }
    // A link proof at `rate` that failed with no slower rate left to try (link_proof_step.cpp): the run ends
    // before anything is erased, naming the slower fixed rate to use after a power cycle, as after a rate
    // the link did not carry at all (RateNotCarried, FixedRateToUse).
    void NoteLinkNotProven(const std::vector<int32_t>& rates, int32_t rate, const LinkFailure& cause);
    int EnterProgramState();
    int TryIdCode(const std::array<uint8_t, 16>& idCode);
    int EraseUserRom();
    // One block of the plan, or its end marker, with the erase command the plan names.
    int EraseBlock(const ErasePlan& plan, uint32_t target);
    static int PageHasData(std::span<const uint8_t> page);
    // Pages from ROM start up to the CRC end; the address text follows the page when asked to.
    int ProgramUserRom(bool updateAddressText);
    // The image's page at `address`; a page the image does not reach counts as erased.
    std::array<uint8_t, boot::kPageSize> ImagePage(uint32_t address) const;

    // --- programming that proves itself on a damaged line (update_recovery.cpp)
    // One page of the programming sequence. After a damaged or missing acknowledgement the page may or may
    // not be written: it is read back (the sequence ended for the read and selected again) and settled:
    // as sent, go on; blank, programmed again; anything else, its erase block erased and the block's pages
    // up to it programmed again. Bounded per page and per run; 0 when it could not be proven written.
    int ProgramPageProven(uint32_t address, std::span<const uint8_t> page);
    // After a verify that did not match, in the same boot session: every page with data read back, and the
    // erase blocks of those that differ erased and programmed again. 1 when it ran to its end (the verify
    // is then asked again), 0 when an exchange failed on the way.
    int RepairDifferingPages(bool alternateCode);
    int VerifyByChecksum();
    // Asks the boot program for the user area's checksum (the one the verify step compares); false when
    // no good answer came.
    bool ReadModuleChecksum(uint16_t* value) { return boot_.AskModuleChecksum(value); }
    void RestartTarget() { boot_.Restart(); }

    // --- checks that back the CRC (update_checks.cpp)
    // The boot program's user-area sum (0x4B): every byte of the user ROM added into 32 bits.
    bool ReadUserAreaSum(uint32_t* sum);
    // The sum of the protected top 16 KB, which the update never writes and cannot know from the image:
    // after the erase, from the user-area sum once the area below the top reads blank; without an erase,
    // from memory reads of the top. Needed by VerifyUserAreaSum.
    int MeasureTopSumAfterErase();
    int ReadTopSum(bool alternateCode);
    bool TopSumKnown() const { return topSum_.has_value(); }
    // The module's user-area sum against the top's sum plus the bytes the image writes.
    int VerifyUserAreaSum();
    // Every page with data read back with the memory read and compared byte for byte.
    int VerifyByReadback(bool alternateCode, bool updateAddressText);
    // The ROM version the restarted module reports against the version block of the image written; an
    // image without a version block is not compared.
    int CheckRomVersionAgainstImage();

  private:
    enum class PageOnChip { AsSent, Blank, Other };
    // The page read back once the programming sequence has ended; nullopt when that failed.
    std::optional<PageOnChip> ReadBackPage(uint32_t address, std::span<const uint8_t> page);
    // One page of the user area by the memory read: its 256 bytes (in the boot part's reply buffer, good
    // until the next reply), or nothing with the failure noted (a reply of another length among them).
    std::optional<std::span<const uint8_t>> ReadUserPage(uint32_t address, bool alternateCode);
    // Erases the block that holds `address` and programs its pages with data below `address` again; the
    // programming sequence is selected again at the end.
    int RewriteBlockUpTo(uint32_t address);
    // Notes why a taken rate ended the run, naming the slower fixed rate to use after a power cycle.
    void NoteRateNotCarried(const std::vector<int32_t>& rates, int32_t rate);
    // Both ends before an erase at a rate the module is now stuck at: marks the rate not carried and keeps
    // the slower fixed rate to advise (none when no usual rate is slower), which it returns.
    std::optional<int32_t> NoteRateToFix(const std::vector<int32_t>& rates, int32_t rate);

    WriterSettings& mainSettings_;
    Host& host_;
    Clock& clock_;
    KeySettings keys_;
    SerialTargetBlock block_;
    TargetMap map_;
    StopRequest stop_;
    WriterLog log_;
    RetryCount retries_;
    SerialLink link_;
    ReaderProtocol reader_;
    BootProtocol boot_;
    FirmwareImage image_;
    int32_t bootBitRate_ = 0;
    int32_t fixedRateToUse_ = 0;
    bool rateNotCarried_ = false;
    // The sum of the protected top 16 KB of the module in boot mode now (update_checks.cpp).
    std::optional<uint32_t> topSum_;
    // Page recoveries the run has left (ProgramUserRom sets them).
    int pageRecoveriesLeft_ = 0;
};

// A text the controller keeps from a reply (ROM version, model name): up to its NUL, at most 9 characters.
QString ReplyText(const std::array<char, 10>& text);
