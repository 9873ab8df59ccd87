// Why the last exchange with the module failed. Every operation still answers 1/0; this record beside the
// answer says what went wrong, for the people reading an NG: a stable token for scripts and a short text,
// in the operator's language for the operator and in English for scripts (DetailText).
#pragma once

#include <QString>
#include <cstdint>

#include "writer/detail_text.h"

enum class LinkFailureKind {
    None,
    Timeout,           // no (complete) reply within the wait
    ErrorResponse,     // the module answered with an error code
    WrongAnswer,       // a reply that is neither the expected one nor an error response
    BadChecksum,       // a reply whose checksum does not add up
    Refused,           // the R/W's own protocol answered "not accepted"
    PortLost,          // the port closed under the tool (unplugged, driver error)
    PortOpen,          // the port could not be opened
    CrcMismatch,       // the module's checksum of its flash is not the image's
    SumMismatch,       // the module's user-area sum is not what the image gives
    ReadbackMismatch,  // a page read back differs from the image
    VersionMismatch,   // the restarted module reports another ROM version than the image holds
    StepFailed,        // a step answered 0 and nothing more specific was seen
    BackupMismatch,    // an EEPROM backup whose factory data are not this module's: nothing was written
};

struct LinkFailure {
    LinkFailureKind kind = LinkFailureKind::None;
    DetailText detail;  // one line: what was asked, what came back, how long it was waited for
    // PortOpen only: another program (or another run of this tool) holds the port. Its cure is to close that
    // program, not to check the connection.
    bool portInUse = false;
    explicit operator bool() const { return kind != LinkFailureKind::None; }
};

// The stable token of a kind: "timeout", "error-response", "wrong-answer", "bad-checksum", "refused",
// "port-lost", "port-open", "crc-mismatch", "sum-mismatch", "readback-mismatch", "version-mismatch",
// "step-failed", "backup-mismatch"; empty for None.
const char* LinkFailureToken(LinkFailureKind kind);

// Texts of the details, so that the same failure reads the same wherever it is noted.
DetailText TimeoutDetail(const DetailText& what, uint32_t ms);
DetailText ErrorResponseDetail(const DetailText& what, uint8_t code);
DetailText WrongAnswerDetail(const DetailText& what, uint8_t expected, uint8_t got);
