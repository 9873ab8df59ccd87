// The writer controller: the one object through which the tool talks to the R/W.
//
// Its code is split by concern: flash_wr_rx_cont.cpp (creation, settings, log), serial_link.cpp (port,
// receive ring, waits), firmware_image.cpp, reader_commands.cpp (the R/W's own command protocol). It never
// touches a widget: it reaches the user through Host and LogArea.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "clock.h"
#include "hex_dump.h"
#include "host.h"
#include "key_settings.h"
#include "log_area.h"
#include "receive_ring.h"
#include "serial_port.h"
#include "target_map.h"
#include "writer_settings.h"

class TFlashWrRXCont {
  public:
    // Creation takes the main window's settings (kept by reference: the reader scan copies the found port
    // back into them); the port stays closed.
    TFlashWrRXCont(LogArea* logArea, WriterSettings& settings, Host& host,
                   std::unique_ptr<SerialPort> port, Clock& clock, const KeySettings& keys);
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

    void AddLog(const QString& text, bool force);
    void ShowErrorBox();

    // --- serial link -----------------------------------------------------------------------------------
    SerialPort& Port() { return *port_; }
    int OpenPort(uint8_t portNumber);
    void ClosePort();
    bool PortIsOpen() const { return port_->IsOpen(); }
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
    // Receive and error handlers of the port.
    void CommX1RxChar();
    void CommX1Error(const QString& text);

    // --- firmware image --------------------------------------------------------------------------------
    // Offset i holds the byte for ROM start + i.
    std::vector<uint8_t> FirmwareImage;
    bool ImagePresent = false;
    void ImageReset();
    void ImageLoadEmbedded(std::span<const uint8_t> resource);
    uint16_t ImageCrc() const;

    // --- reader protocol -------------------------------------------------------------------------------
    int DousaModeSet(bool store, uint8_t m1, uint8_t m2, uint8_t m3, uint16_t value);
    int GetRomVersion(bool log);
    int SetProgramMode();

    // --- reader maintenance (reader_maintenance.cpp) ----------------------------------------------------

    // --- reader scan (reader_scan.cpp) -----------------------------------------------------------------

    // --- boot link (boot_link.cpp) ---------------------------------------------------------------------

    // --- boot commands (boot_commands.cpp) -------------------------------------------------------------

    // --- diagnostic inquiries and lock bits (boot_diagnostics.cpp) -------------------------------------

    // --- image import (image_import.cpp) ---------------------------------------------------------------

    // --- update steps (update_steps.cpp) ---------------------------------------------------------------

    const KeySettings& Keys() const { return keys_; }
    Host& HostUi() { return host_; }
    Clock& ClockSource() { return clock_; }

  private:
    void ApplySerialSettings();
    void PollStep();
    // Sends a reader frame after its optional title and dump lines.
    int SendReaderFrame(std::span<const uint8_t> frame, const QString& title, bool titleForced,
                        bool dumpForced, SecretSpan secret = {});
    void TakeText(size_t skip, std::array<char, 10>* text);

    LogArea* logArea_;
    WriterSettings& mainSettings_;
    Host& host_;
    Clock& clock_;
    std::unique_ptr<SerialPort> port_;
    KeySettings keys_;
    SerialTargetBlock block_;
    TargetMap map_;
    ReceiveRing ring_;
    uint32_t timeoutStart_ = 0;
};
