// The writer controller: the one object through which the tool talks to the R/W.
//
// Its code is split by concern: flash_wr_rx_cont.cpp (creation, settings, log), serial_link.cpp (port,
// receive ring, waits), firmware_image.cpp, reader_commands.cpp (the R/W's own command protocol). It never
// touches a widget: it reaches the user through Host and LogArea.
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

#include "writer/boot_frame.h"
#include "writer/clock.h"
#include "writer/cpu_profiles.h"
#include "writer/device_lock.h"
#include "writer/hex_dump.h"
#include "writer/host.h"
#include "writer/image_checks.h"
#include "writer/key_settings.h"
#include "writer/link_failure.h"
#include "writer/log_area.h"
#include "writer/receive_ring.h"
#include "writer/serial_port.h"
#include "writer/startup_ui.h"
#include "writer/target_map.h"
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

    // --- settings and target map -------------------------------------------------------------------
    const SerialTargetBlock& Block() const { return block_; }
    // Copies the main window's serial and target block over the controller's copy.
    void CopyBlock(const SerialTargetBlock& block) { block_ = block; }
    // The main window's settings record.
    WriterSettings& MainSettings() { return mainSettings_; }
    const TargetMap& Map() const { return map_; }
    void SetTargetMap(int32_t cpuKind, int32_t romSizeIndex);

    // --- flags and texts -------------------------------------------------------------------------------
    bool ReaderReady = false;
    bool ReWriteMode = false;
    QString ErrorText;
    bool DebugDisplay = false;
    bool TransmitLog = true;
    bool ReceiveLog = true;
    std::array<char, 10> RomVersionText{};  // 9 characters and a NUL
    std::array<char, 10> ModelNameText{};
    // The window's display switches (or the CLI's) are the ones that count once set up.
    void ApplyDisplaySwitches(const MainWindowSettings& main);

    void AddLog(const QString& text, bool force);
    void ShowErrorBox();

    // --- stopping at safe points -----------------------------------------------------------------------
    // Asked between the frames of long series (scan, erase, program) and between the update's steps; a
    // front end that takes signals sets it. A series already begun still gets its end frame.
    std::function<bool()> StopRequested;
    bool Stopping() const { return StopRequested && StopRequested(); }

    // --- serial link -----------------------------------------------------------------------------------
    SerialPort& Port() { return *port_; }
    // Opens the device behind COMn. Its real device is locked first and stays locked across closes and
    // reopens until the controller opens another device or goes: a device another user holds (another
    // process, or another name in this one) is not opened, and the message says who holds it; nor is one
    // whose lock cannot be taken (the message says why), nor a COMn with no device behind it.
    int OpenPort(uint8_t portNumber);
    // Line speed, open, and whatever arrived meanwhile dropped: how every exchange starts.
    int OpenPortAt(uint8_t portNumber, int32_t speed);
    void ClosePort();
    // Closes the port and gives its device's lock back: another process, or another controller of this
    // one, may take the device now.
    void ReleasePort();
    // The last OpenPort was refused by the device lock, whatever the speed: the device is held by another
    // user (DeviceInUse, its message says who) or the lock cannot be taken (its message says why).
    bool LockRefused() const { return lockRefused_; }
    bool DeviceInUse() const { return deviceInUse_; }
    bool PortIsOpen() const { return port_->IsOpen(); }
    // "COM" + the number of the port last set up or opened.
    QString PortName() const;
    // Sends the block; returns the count written, 0 when the port is closed. The secret span is dumped
    // as "**" per byte.
    int SendBytes(std::span<const uint8_t> bytes, bool clearFirst, SecretSpan secret = {});
    size_t RxAvailable() const { return ring_.Available(); }
    uint8_t RxGetByte() { return ring_.Get(); }
    uint8_t RxPeek(size_t index) const { return ring_.Peek(index); }
    void RxClear();
    ReceiveRing& Ring() { return ring_; }
    void TimeoutStart();
    int TimeoutExpired(uint32_t ms);
    int WaitForBytes(uint32_t ms, size_t count);
    // The polling step around any condition: 1 when it held before the timeout, else 0.
    int WaitUntil(uint32_t ms, const std::function<bool()>& condition);
    // The same against the timeout started earlier: one timeout bounds a header and its body.
    int KeepWaitingUntil(uint32_t ms, const std::function<bool()>& condition);
    // True while a wait runs: events (a close of the window among them) are then handled from inside an
    // operation that still uses the controller.
    bool InWait() const { return waitDepth_ > 0; }
    // Receive and error handlers of the port.
    void CommX1RxChar();
    void CommX1Error(const QString& text);

    // --- why the last exchange failed --------------------------------------------------------------------
    // Noted where a failure is seen (a wait that ran out, an error response, a lost port); read by whoever
    // reports the NG. A closed port stays the cause of the timeouts that follow it.
    const LinkFailure& LastFailure() const { return failure_; }
    void NoteFailure(LinkFailureKind kind, const DetailText& detail);
    void ClearFailure() { failure_ = {}; }
    // What the next reply answers, for the failure texts: set by every frame sent.
    void NameExchange(const DetailText& what) {
        exchange_ = what;
        exchangeCommand_.reset();
    }
    // A boot frame's exchange, by its command byte: the text is made only when a failure needs it, not
    // between a reply and the next frame.
    void NameBootExchange(uint8_t command) { exchangeCommand_ = command; }
    DetailText ExchangeName() const {
        return exchangeCommand_ ? BootCommandName(*exchangeCommand_) : exchange_;
    }

    // --- firmware image --------------------------------------------------------------------------------
    // Offset i holds the byte for ROM start + i.
    std::vector<uint8_t> FirmwareImage;
    bool ImagePresent = false;
    // Where the image's bytes came from, and the ROM range they were laid out for.
    ImageOrigin FirmwareOrigin = ImageOrigin::Erased;
    ImageLayout FirmwareLayout;
    void ImageReset();
    void ImageLoadEmbedded(std::span<const uint8_t> resource);
    // The sample image built into the program (the Qt resource of vk6_resources), when it is linked in.
    void ImageLoadBuiltIn();
    uint16_t ImageCrc() const;
    // SHA-256 of the bytes the update writes (the CRC's range), for logs and reports.
    QString ImageSha256() const;

    // --- reader protocol -------------------------------------------------------------------------------
    // Waits for at least `minimum` reply bytes, then (against the same timeout) for the rest of the frame
    // its length byte announces: a trailing byte that came in after the next command's clear would
    // shift that command's reply.
    int WaitForReaderReply(uint32_t ms, size_t minimum);
    int DousaModeSet(bool store, uint8_t m1, uint8_t m2, uint8_t m3, uint16_t value);
    int GetRomVersion(bool log);
    // selector set: the 0x47 form of the frame (no caller uses it).
    int GetModelName(bool selector, bool log);
    int CheckModule(bool log);
    int SetProgramMode();
    int ProbeReader();
    // After the startup connection: sets ReaderReady and ErrorText; disables the update command when no
    // R/W was found.
    void ReadinessCheck(int found, StartupUi& ui);

    // --- reader maintenance (reader_maintenance.cpp) ----------------------------------------------------
    int TXON_OFF_CMD(uint8_t value);
    // *replyLength: in, the reply length to wait for (at least 3); out, lowered by 3. On success reply
    // bytes 3 to length - 1 are in *out.
    int PassThroughCmd(uint8_t letter, std::span<const uint8_t> data, size_t* replyLength,
                       std::vector<uint8_t>* out);
    // words.size() is the count (at most 125: the frame's length byte must hold 4 + 2 * count).
    int EepromWrite(uint8_t kind, uint8_t startWord, std::span<const uint16_t> words);
    // On success *out holds 2 * count data bytes, low byte of each word first.
    int EepromRead(uint8_t kind, uint8_t startWord, uint8_t count, std::vector<uint8_t>* out);
    int EepromInit(bool factory, bool scanModeByte);
    int ReaderAck(size_t count);

    // --- reader scan (reader_scan.cpp) -----------------------------------------------------------------
    // Where the port texts come from: the system (system_ports.h); tests give their own.
    std::function<QStringList()> SystemPorts;
    // Appends the system's port texts that contain "COM", in the order the system gives them.
    void ListComPorts(QStringList* list) const;
    // The scan of every listed port (Auto Check) and of the chosen one: 1 when the R/W answered. A port that
    // would not open is said once, not once per speed: the box with every such port and why comes at the
    // end, only when no R/W was found and the scan was not stopped; the scan of every port also says each
    // in the log as it comes.
    int ReaderScan(const QStringList& ports, StartupUi& ui);
    int ReaderScanPort(const QString& port, StartupUi& ui);
    int StartupConnect(StartupUi& ui, int writeSpeedIndex);
    // The ports the last start-up connection probed for the reader firmware, in the order it tried them.
    const std::vector<uint8_t>& ScannedPorts() const { return scannedPorts_; }
    // Re-write mode on one port: the update run switches nothing and finds the boot program there. Logs the
    // re-write line with the port's name and opens the port, as the port choice's re-write setting does.
    void UseReWriteMode(uint8_t port, int32_t speed);

    // --- boot link (boot_link.cpp) ---------------------------------------------------------------------
    std::array<uint8_t, boot::kReplyBufferSize> ReplyBuffer{};
    int BitRateMatch();
    // The matching's first pause, then one 0x00 per pause until something arrives or the tries run out (or,
    // with stopEarly, a stop is asked for). 1 when a byte arrived; the byte stays in the ring.
    int SendMatchingZeros(bool stopEarly);
    int WaitAck(uint8_t expected, uint32_t ms);
    // The buffer receives code, size, data and checksum; a reply longer than the buffer fails unread.
    int ReadInquiryReply(uint8_t code, uint32_t ms, size_t* totalLength, std::span<uint8_t> buffer);
    // The reply goes to ReplyBuffer; one that would not fit fails and stays in the ring.
    int ReadLongReply(uint8_t code, uint32_t ms, size_t* totalLength);
    int SimpleCommand(uint8_t command, uint8_t expected);
    int InquiryCommand(uint8_t command, uint8_t code, size_t* totalLength, std::span<uint8_t> buffer);
    // Clears the ring and sends a boot frame; a secret span is masked in the dump.
    int SendBootFrame(std::span<const uint8_t> frame, SecretSpan secret = {});

    // --- boot commands (boot_commands.cpp) -------------------------------------------------------------
    int DeviceSelection(const std::array<uint8_t, 4>& deviceCode);
    int ClockModeInquiry(size_t* totalLength, std::span<uint8_t> buffer);
    int ClockModeSelection(uint8_t mode);
    int NewBitRateSelection(uint16_t rate100, uint16_t frequency100, uint8_t ratio1, uint8_t ratio2);
    // How a new bit rate went: confirmed at the new speed; refused with an error response (the module
    // stays at the old speed and takes another); acknowledged but not confirmed at the new speed (the
    // module moved and only a power cycle brings it back); or no usable answer at all.
    enum class BitRateChange { Confirmed, Refused, Unconfirmed, NoAnswer };
    BitRateChange ChangeBitRate(uint16_t rate100, uint16_t frequency100, uint8_t ratio1, uint8_t ratio2);
    int ProgramEraseStateTransition(uint8_t* status);
    int IdCodeCheck(const std::array<uint8_t, 16>& idCode);
    int UserAreaProgrammingSelection();
    int Program256Bytes(uint32_t address, std::span<const uint8_t> data);
    int ErasureSelection();
    int BlockErasure(uint8_t block);
    int BlockErasureByAddress(uint32_t address);
    int MemoryRead(uint8_t area, uint32_t start, uint32_t size, bool alternateCode, size_t* totalLength);
    int UserAreaBlankCheck();
    // What the chip of the CPU kind in force does differently; a kind no row has counts as the default.
    const CpuProfile& Cpu() const { return CpuProfileOrDefault(block_.cpuKind); }

    // --- diagnostic inquiries and lock bits (boot_diagnostics.cpp) -------------------------------------
    // Inquiries: the caller's buffer (at least 258 bytes) receives the whole reply.
    int SupportedDeviceInquiry(size_t* totalLength, std::span<uint8_t> buffer);
    int MultiplicationRatioInquiry(size_t* totalLength, std::span<uint8_t> buffer);
    int OperatingFrequencyInquiry(size_t* totalLength, std::span<uint8_t> buffer);
    int UserBootAreaInfoInquiry(size_t* totalLength, std::span<uint8_t> buffer);
    int UserAreaInfoInquiry(size_t* totalLength, std::span<uint8_t> buffer);
    int EraseBlockInfoInquiry(size_t* totalLength, std::span<uint8_t> buffer);
    int ProgrammingSizeInquiry(size_t* totalLength, std::span<uint8_t> buffer);
    int DataAreaAvailabilityInquiry(size_t* totalLength, std::span<uint8_t> buffer);
    int DataAreaInfoInquiry(size_t* totalLength, std::span<uint8_t> buffer);
    int BootProgramStatusInquiry(size_t* totalLength, std::span<uint8_t> buffer);
    int UserBootAreaSumCheck(size_t* totalLength, std::span<uint8_t> buffer);
    int UserAreaSumCheck(size_t* totalLength, std::span<uint8_t> buffer);
    int DataAreaSumCheck(size_t* totalLength, std::span<uint8_t> buffer);
    int UserBootAreaProgrammingSelection();
    int UserBootAreaBlankCheck();
    int ReadLockBitStatus(uint32_t address, uint8_t* status);
    int LockBitProgram(uint32_t address);
    int LockBitEnable();
    int LockBitDisable();
    int WaitLockBitReply(uint32_t ms, uint8_t* status);

    // --- image import (firmware_image.cpp, parsers in image_import.cpp) -----------------------------------
    // Non-zero when a .HEX or .MOT file was imported without error. A file that cannot be read changes
    // nothing, logs nothing and returns 0 with the reason in *readError.
    int ImportImageFile(const QString& path, QString* readError = nullptr);
    // Data bytes the last import wrote into the image (its "[nBytes]" total).
    uint64_t ImportedBytes = 0;
    // True while the image stands for an imported file that holds no byte below the protected top: an
    // update would write nothing of the file, only the rest of the image under its name. The update
    // refuses such an image; loading the built-in image or another file clears it.
    bool ImageFileWithoutData = false;
    // The last import as the parser ended it (a failed record's line), and what the rest of the image
    // held: Motorola starts erased; Intel overlays the image it finds when that image is present and laid
    // out for the current ROM range, else it starts erased as well.
    ImportOutcome LastImport;
    ImageOrigin LastImportBase = ImageOrigin::Erased;
    int ImportIntelHex(const QString& path, QString* readError = nullptr);
    // Everything the controller holds of its image, taken from one controller and given to another: one
    // image, read and judged once, for every module of a run.
    struct ImageState {
        std::vector<uint8_t> bytes;
        bool present = false;
        ImageOrigin origin = ImageOrigin::Erased;
        ImageLayout layout;
        bool fileWithoutData = false;
        uint64_t importedBytes = 0;
        ImportOutcome lastImport;
        ImageOrigin lastImportBase = ImageOrigin::Erased;
    };
    ImageState SaveImage() const;
    void RestoreImage(const ImageState& state);
    int ImportMotorola(const QString& path, QString* readError = nullptr);

    // --- update steps (update_steps.cpp) ---------------------------------------------------------------
    // Bit-rate matching, device and clock selection, then the first of `bitRates` the module takes (a
    // refused one is followed by the next). Empty: the block's fixed new bit rate.
    int PrepareBoot(const std::vector<int32_t>& bitRates = {});
    // The boot program's bit rate the last PrepareBoot settled on (0: none).
    int32_t BootBitRate() const { return bootBitRate_; }
    // After a rate the module took but the link did not carry: true, and the slower fixed rate to use
    // (0: no usual rate is slower).
    bool RateNotCarried() const { return rateNotCarried_; }
    int32_t FixedRateToUse() const { return fixedRateToUse_; }
    // Notes why a taken rate ended the run, naming the slower fixed rate to use after a power cycle.
    void NoteRateNotCarried(const std::vector<int32_t>& rates, int32_t rate);
    int EnterProgramState();
    int TryIdCode(const std::array<uint8_t, 16>& idCode);
    int EraseUserRom();
    // One block of the plan, or its end marker, with the erase command the plan names.
    int EraseBlock(const ErasePlan& plan, uint32_t target);
    static int PageHasData(std::span<const uint8_t> page);
    // Pages from ROM start up to the CRC end; the address text follows the page when asked to.
    int ProgramUserRom(bool updateAddressText);
    int VerifyByChecksum();
    // Asks the boot program for the user area's checksum (the one the verify step compares); false when
    // no good answer came.
    bool ReadModuleChecksum(uint16_t* value);
    void RestartTarget();

    // --- checks that back the CRC (update_checks.cpp) -------------------------------------------------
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
    // Why an update must not start with the image as it is (the ROM size may have changed since it was
    // loaded); ImageRefusal::None when it may.
    ImageRefusal UpdateRefusal() const;

    const KeySettings& Keys() const { return keys_; }
    Host& HostUi() { return host_; }
    Clock& ClockSource() { return clock_; }

  private:
    void ApplySerialSettings();
    // Keeps or takes the lock of the device; false (with the refusal) when it is not locked.
    bool LockDevice(const QString& device, LockRefusal* refusal);
    void PollStep(const std::function<bool()>& condition);
    // Sends a reader frame after its optional title and dump lines.
    int SendReaderFrame(std::span<const uint8_t> frame, const QString& title, bool titleForced,
                        bool dumpForced, SecretSpan secret = {});
    void TakeText(size_t skip, std::array<char, 10>* text);
    // 1 for the reader protocol's "accepted" status; else notes the refusal and answers 0.
    int ReaderAccepted(uint8_t status);
    // A boot reply of code, a size field of sizeBytes, data and checksum, read into buffer.
    int ReadSizedReply(uint8_t code, uint32_t ms, int sizeBytes, std::span<uint8_t> buffer,
                       size_t* totalLength);
    // A port that will not open: its box, or, while a scan holds them, a log line and one entry of the box
    // the scan shows at its end.
    void ShowOpenFailure(const QString& text);
    // reader scan: one port at one speed, and the copy of a found port into both settings records
    int SpeedAttempt(uint8_t port, int32_t speed, const QString& label, StartupUi& ui);
    void StoreFoundPort(uint8_t port);
    int ScanEveryPort(const QStringList& ports, StartupUi& ui);
    int ScanOnePort(const QString& text, StartupUi& ui);
    // Runs a scan with the ports that would not open held back (each said in the log once with logEach),
    // then shows them in one box when nothing was found and the scan was not stopped.
    int ScanHoldingOpenFailures(const std::function<int()>& scan, bool logEach);

    LogArea* logArea_;
    WriterSettings& mainSettings_;
    Host& host_;
    Clock& clock_;
    std::optional<DeviceLock> lock_;  // declared before the port: released only after the port is gone
    bool lockRefused_ = false;        // the last OpenPort was refused by the device lock
    bool deviceInUse_ = false;        // ... because another user holds the device
    std::vector<uint8_t> scannedPorts_;
    std::optional<QStringList> heldOpenFailures_;  // set while a scan collects its ports' open failures
    bool logHeldOpenFailures_ = false;             // ... and says each in the log as it comes
    std::unique_ptr<SerialPort> port_;
    KeySettings keys_;
    SerialTargetBlock block_;
    TargetMap map_;
    ReceiveRing ring_;
    uint32_t timeoutStart_ = 0;
    int portNumber_ = 1;  // of the port last set up or opened
    int32_t bootBitRate_ = 0;
    int32_t fixedRateToUse_ = 0;
    // The sum of the protected top 16 KB of the module in boot mode now (update_checks.cpp).
    std::optional<uint32_t> topSum_;
    bool rateNotCarried_ = false;
    int waitDepth_ = 0;
    LinkFailure failure_;
    DetailText exchange_;
    std::optional<uint8_t> exchangeCommand_;  // set: the exchange is this boot command's
};

// A text the controller keeps from a reply (ROM version, model name): up to its NUL, at most 9 characters.
QString ReplyText(const std::array<char, 10>& text);
