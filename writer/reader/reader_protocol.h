// The R/W's own command protocol, spoken while its normal firmware runs: the core commands, the
// maintenance commands (EEPROM, transmitter, pass-through), the scan that finds the R/W at start and the
// readiness check that gates the update.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "writer/hex_dump.h"
#include "writer/host.h"
#include "writer/key_settings.h"
#include "writer/port/serial_link.h"
#include "writer/retry_count.h"
#include "writer/startup_ui.h"
#include "writer/stop_request.h"
#include "writer/writer_log.h"
#include "writer/writer_settings.h"

// How the reply in the ring looked when the last wait for one ended: a whole frame as the R/W sends it,
// something else (short, or a frame whose STX, ETX, sum or CR is wrong: damaged on the line), or nothing.
enum class ReaderReplyState { Intact, Damaged, Missing };

class ReaderProtocol {
    Q_DECLARE_TR_FUNCTIONS(TFlashWrRXCont)

  public:
    // The block and the main window's settings are the controller's, kept by reference: the scan sets the
    // found port in the block and copies it back into the settings.
    ReaderProtocol(SerialLink& link, const WriterLog& log, Host& host, const KeySettings& keys,
                   SerialTargetBlock& block, WriterSettings& mainSettings, const StopRequest& stop,
                   RetryCount& retries);

    // --- the update gate, re-write mode and the kept error message
    bool ReaderReady() const { return readerReady_; }
    void SetReaderReady(bool ready) { readerReady_ = ready; }
    bool ReWriteMode() const { return reWriteMode_; }
    void SetReWriteMode(bool on) { reWriteMode_ = on; }
    const QString& ErrorText() const { return errorText_; }
    void SetErrorText(const QString& text) { errorText_ = text; }
    void ShowErrorBox();
    // The last ROM version and model name replies: 9 characters and a NUL.
    const std::array<char, 10>& RomVersionText() const { return romVersionText_; }
    const std::array<char, 10>& ModelNameText() const { return modelNameText_; }

    // --- core commands
    // Waits for at least `minimum` reply bytes, then (against the same timeout) for the rest of the frame
    // its length byte announces: a trailing byte that came in after the next command's clear would
    // shift that command's reply.
    [[nodiscard]] bool WaitForReaderReply(uint32_t ms, size_t minimum);
    // What the reply was when the last WaitForReaderReply ended.
    ReaderReplyState LastReply() const { return lastReply_; }
    [[nodiscard]] bool DousaModeSet(bool store, uint8_t m1, uint8_t m2, uint8_t m3, uint16_t value);
    // A damaged reply (of the version, the model name, an EEPROM read) is asked again: see AskReader.
    [[nodiscard]] bool GetRomVersion(bool log);
    // selector set: the 0x47 form of the frame (no caller uses it).
    [[nodiscard]] bool GetModelName(bool selector, bool log);
    [[nodiscard]] bool CheckModule(bool log);
    [[nodiscard]] bool SetProgramMode();
    [[nodiscard]] bool ProbeReader();
    // After the startup connection: sets ReaderReady and ErrorText; disables the update command when no
    // R/W was found.
    void ReadinessCheck(bool found, StartupUi& ui);

    // --- maintenance commands
    [[nodiscard]] bool TXON_OFF_CMD(uint8_t value);
    // *replyLength: in, the reply length to wait for (at least 3); out, lowered by 3. On success reply
    // bytes 3 to length - 1 are in *out.
    [[nodiscard]] bool PassThroughCmd(uint8_t letter, std::span<const uint8_t> data, size_t* replyLength,
                                      std::vector<uint8_t>* out);
    // words.size() is the count (at most 125: the frame's length byte must hold 4 + 2 * count). An
    // acknowledgement that is damaged or missing leaves the write unknown: the words are read back, and
    // written again (at most kEepromWriteRetries times) only when they differ from what was sent.
    [[nodiscard]] bool EepromWrite(uint8_t kind, uint8_t startWord, std::span<const uint16_t> words);
    // On success *out holds 2 * count data bytes, low byte of each word first.
    [[nodiscard]] bool EepromRead(uint8_t kind, uint8_t startWord, uint8_t count, std::vector<uint8_t>* out);
    [[nodiscard]] bool EepromInit(bool factory, bool scanModeByte);
    [[nodiscard]] bool ReaderAck(size_t count);

    // --- the scan (reader_scan.cpp)
    // Where the port texts come from: the system (system_ports.h) unless a source is set (tests).
    void SetSystemPorts(std::function<QStringList()> source) { systemPorts_ = std::move(source); }
    // Appends the system's port texts that contain "COM", in the order the system gives them.
    void ListComPorts(QStringList* list) const;
    // The scan of every listed port (Auto Check) and of the chosen one: true when the R/W answered. A port
    // that would not open is said once, not once per speed: the box with every such port and why comes at
    // the end, only when no R/W was found and the scan was not stopped; the scan of every port also says
    // each in the log as it comes.
    [[nodiscard]] bool ReaderScan(const QStringList& ports, StartupUi& ui);
    [[nodiscard]] bool ReaderScanPort(const QString& port, StartupUi& ui);
    [[nodiscard]] bool StartupConnect(StartupUi& ui, int writeSpeedIndex);
    // The ports the last start-up connection probed for the reader firmware, in the order it tried them.
    const std::vector<uint8_t>& ScannedPorts() const { return scannedPorts_; }
    // Re-write mode on one port: the update run switches nothing and finds the boot program there. Logs the
    // re-write line with the port's name and opens the port, as the port choice's re-write setting does.
    void UseReWriteMode(uint8_t port, int32_t speed);

  private:
    // Sends with `send` and waits for a reply of at least `minimum` bytes; a damaged one is asked again
    // after the line fell quiet (the question changes nothing), at most kReaderReplyRetries more times.
    // True with an intact reply of at least `minimum` bytes in the ring. A silence is not asked again.
    bool AskReader(const std::function<void()>& send, uint32_t ms, size_t minimum);
    // Sends a reader frame after its optional title and dump lines.
    void SendReaderFrame(std::span<const uint8_t> frame, const QString& title, bool titleForced,
                         bool dumpForced, SecretSpan secret = {});
    void TakeText(size_t skip, std::array<char, 10>* text);
    // True for the reader protocol's "accepted" status; else notes the refusal.
    bool ReaderAccepted(uint8_t status);
    bool SpeedAttempt(uint8_t port, int32_t speed, const QString& label, StartupUi& ui);
    void StoreFoundPort(uint8_t port);
    bool ScanEveryPort(const QStringList& ports, StartupUi& ui);
    bool ScanOnePort(const QString& text, StartupUi& ui);
    // Runs a scan with the ports that would not open held back (each said in the log once with logEach),
    // then shows them in one box when nothing was found and the scan was not stopped.
    bool ScanHoldingOpenFailures(const std::function<bool()>& scan, bool logEach);

    SerialLink& link_;
    const WriterLog& log_;
    Host& host_;
    const KeySettings& keys_;
    SerialTargetBlock& block_;
    WriterSettings& mainSettings_;
    const StopRequest& stop_;
    RetryCount& retries_;
    ReaderReplyState lastReply_ = ReaderReplyState::Missing;
    bool lastReplyArrived_ = false;  // the last wait saw its minimum before the timeout
    bool readerReady_ = false;
    bool reWriteMode_ = false;
    QString errorText_;
    std::array<char, 10> romVersionText_{};
    std::array<char, 10> modelNameText_{};
    std::function<QStringList()> systemPorts_;
    std::vector<uint8_t> scannedPorts_;
};
