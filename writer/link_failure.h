// Why the last exchange with the module failed. Every operation still answers 1/0; this record beside the
// answer says what went wrong, for the people reading an NG: a stable token for scripts and a short text.
#pragma once

#include <QString>
#include <cstdint>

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
    QString detail;  // one line: what was asked, what came back, how long it was waited for
    explicit operator bool() const { return kind != LinkFailureKind::None; }
};

// The stable token of a kind: "timeout", "error-response", "wrong-answer", "bad-checksum", "refused",
// "port-lost", "port-open", "crc-mismatch", "sum-mismatch", "readback-mismatch", "version-mismatch",
// "step-failed", "backup-mismatch"; empty for None.
const char* LinkFailureToken(LinkFailureKind kind);

// The name of a boot-mode command byte as failure texts show it ("program 256 bytes (0x50)").
QString BootCommandName(uint8_t command);

// Texts of the details, so that the same failure reads the same wherever it is noted.
QString TimeoutDetail(const QString& what, uint32_t ms);
QString ErrorResponseDetail(const QString& what, uint8_t code);
QString WrongAnswerDetail(const QString& what, uint8_t expected, uint8_t got);
