// The RX boot program's side of the wire: bit-rate matching, the acknowledgement and reply waits, and
// every boot command (the command set is the table of boot_command_table.h).
#pragma once

#include <QCoreApplication>
#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "writer/boot/boot_command_table.h"
#include "writer/boot/boot_frame.h"
#include "writer/clock.h"
#include "writer/cpu_profiles.h"
#include "writer/hex_dump.h"
#include "writer/host.h"
#include "writer/port/serial_link.h"
#include "writer/retry_count.h"
#include "writer/stop_request.h"
#include "writer/writer_log.h"
#include "writer/writer_settings.h"

// How a new bit rate went: confirmed at the new speed; refused with an error response (the module stays
// at the old speed and takes another); acknowledged but not confirmed at the new speed (the module moved
// and only a power cycle brings it back); or no usable answer at all.
enum class BitRateChange { Confirmed, Refused, Unconfirmed, NoAnswer };

// What came back for the last answer awaited: the good one; an error response (its first byte and code);
// something else, or too little (damaged); or nothing at all (missing).
struct BootAnswer {
    enum class Kind { Good, ErrorResponse, Damaged, Missing };
    Kind kind = Kind::Good;
    uint8_t first = 0;  // ErrorResponse: the response byte
    uint8_t code = 0;   // ErrorResponse: the error code
};

class BootProtocol {
    Q_DECLARE_TR_FUNCTIONS(TFlashWrRXCont)

  public:
    using ReplyBufferType = std::array<uint8_t, boot::kReplyBufferSize>;

    // The block is the controller's, kept by reference: its CPU kind decides the acknowledgements.
    BootProtocol(SerialLink& link, const WriterLog& log, Clock& clock, Host& host,
                 const SerialTargetBlock& block, const StopRequest& stop, RetryCount& retries);

    // The last long reply (the memory read): code, size, data and checksum.
    ReplyBufferType& ReplyBuffer() { return replyBuffer_; }
    // What the chip of the CPU kind in force does differently; a kind no row has counts as the default.
    const CpuProfile& Cpu() const { return CpuProfileOrDefault(block_.cpuKind); }

    // --- the link's primitives
    [[nodiscard]] bool BitRateMatch();
    // The matching's first pause, then one 0x00 per pause until something arrives or the tries run out (or,
    // with stopEarly, a stop is asked for). True when a byte arrived; the byte stays in the ring.
    [[nodiscard]] bool SendMatchingZeros(bool stopEarly);
    [[nodiscard]] bool WaitAck(uint8_t expected, uint32_t ms);
    // The buffer receives code, size, data and checksum; a reply longer than the buffer fails unread.
    [[nodiscard]] bool ReadInquiryReply(uint8_t code, uint32_t ms, size_t* totalLength,
                                        std::span<uint8_t> buffer);
    // The reply goes to ReplyBuffer; one that would not fit fails and stays in the ring.
    [[nodiscard]] bool ReadLongReply(uint8_t code, uint32_t ms, size_t* totalLength);
    // The command byte alone, answered by its row's one-byte answer.
    [[nodiscard]] bool SimpleCommand(uint8_t command);
    // An inquiry of the table (a row with a one-byte size field): the caller's buffer (at least 258 bytes)
    // receives the whole reply.
    [[nodiscard]] bool Inquiry(uint8_t command, size_t* totalLength, std::span<uint8_t> buffer);
    // Clears the ring and sends a boot frame; a secret span is masked in the dump.
    void SendBootFrame(std::span<const uint8_t> frame, SecretSpan secret = {});
    // Sends a frame with data and waits for its one-byte answer. The boot program's checksum error (the
    // frame arrived damaged, nothing was done) sends it again, at most kChecksumErrorResends times.
    [[nodiscard]] bool SendFrameForAck(std::span<const uint8_t> frame, uint8_t expected, uint32_t ms,
                                       SecretSpan secret = {});
    // What the last answer awaited was.
    const BootAnswer& LastAnswer() const { return answer_; }
    // The last answer to `command` was damaged or missing, not the chip's own answer: asking again may
    // bring the good one. An error response to the command itself is the chip's answer.
    bool AnswerWasDamaged(uint8_t command) const;
    // Drops a late answer still on its way; false when the line does not fall quiet.
    [[nodiscard]] bool Resync();

    // --- commands of the update path
    [[nodiscard]] bool DeviceSelection(const std::array<uint8_t, 4>& deviceCode);
    [[nodiscard]] bool ClockModeSelection(uint8_t mode);
    [[nodiscard]] bool NewBitRateSelection(uint16_t rate100, uint16_t frequency100, uint8_t ratio1,
                                           uint8_t ratio2);
    // The new bit rate, the reopen of the same port at it and the confirmation there.
    [[nodiscard]] BitRateChange ChangeBitRate(uint16_t rate100, uint16_t frequency100, uint8_t ratio1,
                                              uint8_t ratio2);
    [[nodiscard]] bool ProgramEraseStateTransition(uint8_t* status);
    [[nodiscard]] bool IdCodeCheck(const std::array<uint8_t, 16>& idCode);
    [[nodiscard]] bool UserAreaProgrammingSelection();
    [[nodiscard]] bool Program256Bytes(uint32_t address, std::span<const uint8_t> data);
    [[nodiscard]] bool ErasureSelection();
    [[nodiscard]] bool BlockErasure(uint8_t block);
    [[nodiscard]] bool BlockErasureByAddress(uint32_t address);
    [[nodiscard]] bool MemoryRead(uint8_t area, uint32_t start, uint32_t size, bool alternateCode,
                                  size_t* totalLength);
    [[nodiscard]] bool UserAreaBlankCheck();
    // The resident boot program's CRC of the user ROM; false when no good answer came.
    [[nodiscard]] bool ReadModuleChecksum(uint16_t* value);
    // The restart command; its answer is waited for, but nothing depends on it.
    void Restart();

    // --- questions of the update, asked again after a damaged or missing answer (they change nothing
    // on the chip), at most kBootReplyRetries more times, the line resynchronised before each
    [[nodiscard]] bool AskInquiry(uint8_t command, size_t* totalLength, std::span<uint8_t> buffer);
    [[nodiscard]] bool AskMemoryRead(uint8_t area, uint32_t start, uint32_t size, bool alternateCode,
                                     size_t* totalLength);
    [[nodiscard]] bool AskModuleChecksum(uint16_t* value);
    // True when the chip answers that its user area is blank; its error response says it is not.
    [[nodiscard]] bool AskUserAreaBlank();

    // --- user boot area and lock bits
    [[nodiscard]] bool UserBootAreaProgrammingSelection();
    [[nodiscard]] bool UserBootAreaBlankCheck();
    [[nodiscard]] bool ReadLockBitStatus(uint32_t address, uint8_t* status);
    [[nodiscard]] bool LockBitProgram(uint32_t address);
    [[nodiscard]] bool LockBitEnable();
    [[nodiscard]] bool LockBitDisable();
    [[nodiscard]] bool WaitLockBitReply(uint32_t ms, uint8_t* status);

  private:
    // Runs `ask` until it succeeds or its answer was the chip's own (see AnswerWasDamaged).
    bool AskAgainOnDamage(uint8_t command, const std::function<bool()>& ask);
    // The last answer was the checksum error to `command`.
    bool ChecksumErrorTo(uint8_t command) const;
    void NoteChecksumErrorResend(uint8_t command);
    // Sends `frame` and reads its answer with `answer`; the checksum error to it sends it again, at most
    // kChecksumErrorResends times, each after the line has fallen quiet.
    bool SendResendingOnChecksumError(std::span<const uint8_t> frame, SecretSpan secret,
                                      const std::function<bool()>& answer);
    // A boot reply of code, a size field of sizeBytes, data and checksum, read into buffer.
    bool ReadSizedReply(uint8_t code, uint32_t ms, int sizeBytes, std::span<uint8_t> buffer,
                        size_t* totalLength);

    SerialLink& link_;
    const WriterLog& log_;
    Clock& clock_;
    Host& host_;
    const SerialTargetBlock& block_;
    const StopRequest& stop_;
    RetryCount& retries_;
    ReplyBufferType replyBuffer_{};
    BootAnswer answer_;
};
