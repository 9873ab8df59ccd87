/*
 * Gives each retry cause one fixed literal, so the log and the reports built from it share the
 * same spelling.
 */
#include "writer/retry_count.h"

const char* RetryCauseToken(RetryCause cause) {
    switch (cause) {
        case RetryCause::ChecksumError:
            return "checksum-error";
        case RetryCause::BootReply:
            return "boot-reply";
        case RetryCause::PageAcknowledgement:
            return "page-ack";
        case RetryCause::VerifyMismatch:
            return "verify-mismatch";
        case RetryCause::ReaderReply:
            return "reader-reply";
        case RetryCause::EepromWrite:
            return "eeprom-write";
        case RetryCause::LinkProof:
            return "link-proof";
        case RetryCause::EraseAcknowledgement:
            return "erase-ack";
    }
    // Reached only by a value outside the enumeration: empty, not null.
    return "";
}
