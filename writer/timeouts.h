// Every wait of the tool, in one place (milliseconds).
#pragma once

#include <cstdint>

namespace timeouts {
inline constexpr uint32_t kPollSleepMs = 10;  // longest sleep of one polling step

// --- reader protocol
inline constexpr uint32_t kDousaModeSetMs = 1000;
inline constexpr uint32_t kRomVersionMs = 1000;
inline constexpr uint32_t kModelNameMs = 1000;
inline constexpr uint32_t kProgramModeMs = 1500;

// --- reader maintenance
inline constexpr uint32_t kReaderAckMs = 1000;  // every maintenance command's reply

// --- reader scan
// a probe is DousaModeSet (twice at most) and GetRomVersion: see the reader protocol above

// --- station (vk6update-cli station): the pause between two probes of a port, whether it waits for a
// module or for the updated one to go; a probe is GetRomVersion (see the reader protocol above)
inline constexpr uint32_t kStationProbeIntervalMs = 500;
// Probes in a row that a port which stays must leave unanswered before its module counts as gone: one
// lost reply must not make the module just updated look like the next one.
inline constexpr int kStationSilentProbesGone = 2;

// --- boot link and commands
inline constexpr uint32_t kBootReplyMs = 1000;  // single-byte replies and inquiries
inline constexpr uint32_t kMemoryReadMs = 3000;
inline constexpr uint32_t kMatchFirstPauseMs = 100;
inline constexpr uint32_t kMatchBytePauseMs = 50;
inline constexpr uint32_t kNewBitRatePauseMs = 100;

// --- retries on a damaged line: each is bounded, and once its bound is spent the step fails as it would
// have without it
inline constexpr int kChecksumErrorResends = 3;   // a boot frame answered with the checksum error
inline constexpr int kBootReplyRetries = 2;       // a boot inquiry's (CRC, sum, memory read) damaged reply
inline constexpr int kPageRecoveriesPerPage = 3;  // a page whose acknowledgement was damaged or missing
inline constexpr int kPageRecoveriesPerRun = 16;  // all pages of one run together
inline constexpr int kEraseRetries = 2;        // a block erase whose acknowledgement was damaged or missing
inline constexpr int kVerifyRepairs = 1;       // pages that differ after a verify, written again
inline constexpr int kReaderReplyRetries = 2;  // a damaged reply of the R/W's own protocol
inline constexpr int kEepromWriteRetries = 1;  // an EEPROM write that reads back other than written
// Before asking again: whatever is still arriving (a late answer to what was asked before) is dropped
// until the line has been quiet this long; a line that never falls quiet within the bound fails.
inline constexpr uint32_t kResyncQuietMs = 100;
inline constexpr uint32_t kResyncMaxMs = 2000;

// --- update steps
inline constexpr uint32_t kChecksumReplyMs = 1000;
inline constexpr uint32_t kRestartReplyMs = 1000;
inline constexpr uint32_t kBootSettleMs = 200;  // after reopening at 19200, before bit-rate matching
}  // namespace timeouts
