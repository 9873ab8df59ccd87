// The fault table shared by the controller and command-line runs: one row per fault option of the
// simulator (vk6sim::FaultConfig) and what a run against it must end with.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/simulator.h"
#include "writer/update/update_run.h"

enum class Outcome { Ok, Ng, Either };

struct FaultCase {
    const char* name;
    std::function<void(vk6sim::SimConfig&)> configure;
    Outcome outcome;
    FailureStage stage;
    const char* reason;          // the NG's failure token ("" for OK)
    bool damagesFirmware;        // after a power cycle the module sits in its boot program
    bool eepromRestore = false;  // the run restores the EEPROM (the only step that meets that fault)
    // The command-line tool scans and checks the module before its update; where that already stops it,
    // the text it stops with and its failure token (exit status 1, nothing written).
    const struct CliRefusal* cliRefusal = nullptr;
    // The retries the run must have made (the command-line tool's JSON counts its scan's too); each is
    // one the tool can prove safe. kAnyRetries: random damage, any number.
    int retries = 0;
};

inline constexpr int kAnyRetries = -1;

struct CliRefusal {
    const char* text;
    const char* reason;
};
inline constexpr CliRefusal kNotFound{"R/Wモジュールが見つかりませんでした。", "not-found"};
inline constexpr CliRefusal kUnsupported{"対応外のR/Wモジュールです。", "unsupported-module"};

inline const std::vector<FaultCase>& FaultCases() {
    using Stage = FailureStage;
    static const std::vector<FaultCase> cases = {
        {"silent", [](auto& c) { c.faults.silent = true; }, Outcome::Ng, Stage::None, "timeout", false, false,
         &kNotFound},
        // The reader firmware listens at 19200 only, the line is good at 9600 only: nothing gets through.
        {"only another line speed", [](auto& c) { c.faults.onlySpeed = 9600; }, Outcome::Ng, Stage::None,
         "timeout", false, false, &kNotFound},
        // The update sends no mode-set frame and does not read the model: neither fault is met.
        {"first mode-set lost", [](auto& c) { c.faults.ackSecondModeSet = true; }, Outcome::Ok, Stage::None,
         "", false},
        {"other model", [](auto& c) { c.faults.otherModel = true; }, Outcome::Ok, Stage::None, "", false,
         false, &kUnsupported},
        // Flashed and verified; only the read-back after the restart fails (the command-line tool's probe
        // reads the version too, so it finds no R/W).
        {"no ROM version", [](auto& c) { c.faults.noRomVersion = true; }, Outcome::Ng, Stage::RomVersion,
         "timeout", false, false, &kNotFound},
        {"program-mode code refused", [](auto& c) { c.faults.rejectProgramCode = true; }, Outcome::Ng,
         Stage::None, "refused", false},
        {"bit-rate matching refused", [](auto& c) { c.faults.refuseBitRateMatch = true; }, Outcome::Ng,
         Stage::None, "timeout", false},
        {"first erase refused", [](auto& c) { c.faults.nakErase = 1; }, Outcome::Ng, Stage::Erase,
         "error-response", false},
        {"erase 3 refused", [](auto& c) { c.faults.nakErase = 3; }, Outcome::Ng, Stage::Erase,
         "error-response", true},
        // Erasing a block again is safe (the verify proves the end state): a lost acknowledgement is
        // followed by the same erase, up to its bound.
        {"erase 2 acknowledgement lost", [](auto& c) { c.faults.dropErase = 2; }, Outcome::Ok, Stage::None, "",
         false, false, nullptr, 1},
        {"erase 2 acknowledgement lost 3 times",
         [](auto& c) {
             c.faults.dropErase = 2;
             c.faults.lineFaultTimes = 3;
         },
         Outcome::Ng, Stage::Erase, "timeout", true, false, nullptr, 2},
        {"page 5 refused", [](auto& c) { c.faults.nakPage = 5; }, Outcome::Ng, Stage::Write, "error-response",
         true},
        // Programmed, its acknowledgement lost: the page is read back, found as sent, and the run goes on.
        {"page 9 acknowledgement lost", [](auto& c) { c.faults.dropPage = 9; }, Outcome::Ok, Stage::None, "",
         false, false, nullptr, 1},
        // Acknowledged, so only the CRC sees it: the verify reads the pages back and writes the one that
        // differs again (its erase block first).
        {"page 7 corrupted", [](auto& c) { c.faults.corruptPage = 7; }, Outcome::Ok, Stage::None, "", false,
         false, nullptr, 1},
        // A change the 16-bit CRC cannot see: the 32-bit user-area sum does, and the page is written again.
        {"page 7 CRC-blind", [](auto& c) { c.faults.crcBlindPage = 7; }, Outcome::Ok, Stage::None, "", false,
         false, nullptr, 1},
        // A blank check that counts the boot program's top never answers blank: the erase goes on, the
        // user-area sum has no base and the CRC decides, as it always did.
        {"blank check counts the top", [](auto& c) { c.faults.blankCheckTop = true; }, Outcome::Ok,
         Stage::None, "", false},
        // Flashed and verified, but the restarted firmware is not the version the image holds.
        {"other ROM version reported", [](auto& c) { c.faults.reportedVersion = "V9.99.999"; }, Outcome::Ng,
         Stage::RomVersion, "version-mismatch", false},
        // Every page reads back as written and the CRC is asked again: still wrong, the bound is spent.
        {"wrong CRC", [](auto& c) { c.faults.wrongCrc = true; }, Outcome::Ng, Stage::Verify, "crc-mismatch",
         false, false, nullptr, 1},
        // The missing acknowledgement is looked into: the module no longer answers at all.
        {"power cut after page 40", [](auto& c) { c.faults.powerCutAfterPage = 40; }, Outcome::Ng,
         Stage::Write, "timeout", true, false, nullptr, 1},
        {"EEPROM initialise refused", [](auto& c) { c.faults.refuseEepromInit = true; }, Outcome::Ng,
         Stage::None, "refused", false, true},
        // Random damage: whatever the outcome, OK only with the right flash.
        {"bytes damaged at 1e-4", [](auto& c) { c.faults.corruptRate = 1e-4; }, Outcome::Either, Stage::None,
         "", false, false, nullptr, kAnyRetries},
        // The other line models, each at a rate where an update meets it a few times.
        {"bytes lost at 1e-4", [](auto& c) { c.faults.lostRate = 1e-4; }, Outcome::Either, Stage::None, "",
         false, false, nullptr, kAnyRetries},
        {"bytes made up at 1e-4", [](auto& c) { c.faults.extraRate = 1e-4; }, Outcome::Either, Stage::None,
         "", false, false, nullptr, kAnyRetries},
        {"damage growing with the speed", [](auto& c) { c.faults.speedDamageRate = 2e-5; }, Outcome::Either,
         Stage::None, "", false, false, nullptr, kAnyRetries},
        {"bursts of 8 at 1e-5", [](auto& c) { c.faults.burstRate = 1e-5; }, Outcome::Either, Stage::None, "",
         false, false, nullptr, kAnyRetries},
        {"replies 20 ms late", [](auto& c) { c.faults.replyDelayMs = 20; }, Outcome::Ok, Stage::None, "",
         false},
        // The matching answers come after the tool's pause: it has sent more zeros, each answered, and
        // those answers may follow the clear before the confirmation; they do not fail it.
        {"matching answers 120 ms late", [](auto& c) { c.faults.matchReplyDelayMs = 120; }, Outcome::Ok,
         Stage::None, "", false},
        // Later than every reply wait: the boot preparation gives up before anything is erased (the
        // command-line tool's probe already hears nothing in time).
        {"replies 1200 ms late", [](auto& c) { c.faults.replyDelayMs = 1200; }, Outcome::Ng, Stage::None,
         "timeout", false, false, &kNotFound},
        {"replies in 3-byte pieces 20 ms apart",
         [](auto& c) {
             c.faults.replySplit = 3;
             c.faults.replySplitGapMs = 20;
         },
         Outcome::Ok, Stage::None, "", false},

        // One frame or answer damaged on the line: each retry path, and where its bound is spent.
        // The page's acknowledgement damaged: read back, as sent.
        {"page 9 acknowledgement damaged", [](auto& c) { c.faults.damagePageAck = 9; }, Outcome::Ok,
         Stage::None, "", false, false, nullptr, 1},
        // The page frame lost: read back blank, programmed again.
        {"page 9 lost on the line", [](auto& c) { c.faults.losePage = 9; }, Outcome::Ok, Stage::None, "",
         false, false, nullptr, 1},
        // Half programmed, no acknowledgement: read back other than sent, its block erased and written again.
        {"page 9 half written and unacknowledged", [](auto& c) { c.faults.partPageLoseAck = 9; }, Outcome::Ok,
         Stage::None, "", false, false, nullptr, 1},
        // The boot program's checksum error: nothing was done, the page is sent again.
        {"page 9 checksum error", [](auto& c) { c.faults.badSumPage = 9; }, Outcome::Ok, Stage::None, "",
         false, false, nullptr, 1},
        {"page 9 checksum error four times",
         [](auto& c) {
             c.faults.badSumPage = 9;
             c.faults.lineFaultTimes = 4;
         },
         Outcome::Ng, Stage::Write, "error-response", true, false, nullptr, 3},
        {"page 9 lost four times",
         [](auto& c) {
             c.faults.losePage = 9;
             c.faults.lineFaultTimes = 4;
         },
         Outcome::Ng, Stage::Write, "timeout", true, false, nullptr, 3},
        // The CRC's reply damaged: asked again.
        {"CRC reply damaged", [](auto& c) { c.faults.damageCrcReply = 1; }, Outcome::Ok, Stage::None, "", false,
         false, nullptr, 1},
        {"CRC reply damaged three times",
         [](auto& c) {
             c.faults.damageCrcReply = 1;
             c.faults.lineFaultTimes = 3;
         },
         Outcome::Ng, Stage::Verify, "wrong-answer", false, false, nullptr, 2},
        // A damaged CRC value looks like a flash that differs: no page does, and the CRC asked again matches.
        {"CRC value damaged", [](auto& c) { c.faults.damageCrcValue = 1; }, Outcome::Ok, Stage::None, "", false,
         false, nullptr, 1},
        // The verify's user-area sum (the second; the first is taken after the erase).
        {"sum reply damaged", [](auto& c) { c.faults.damageSumReply = 2; }, Outcome::Ok, Stage::None, "", false,
         false, nullptr, 1},
        // The restarted module's version (the command-line tool's scan reads it first: the same retry there).
        {"ROM version reply damaged", [](auto& c) { c.faults.damageVersionReply = 1; }, Outcome::Ok,
         Stage::None, "", false, false, nullptr, 1},
        {"ROM version reply damaged three times",
         [](auto& c) {
             c.faults.damageVersionReply = 1;
             c.faults.lineFaultTimes = 3;
         },
         Outcome::Ng, Stage::RomVersion, "bad-checksum", false, false, &kNotFound, 2},
        // Written, its answer lost: read back, as written.
        {"EEPROM write acknowledgement lost", [](auto& c) { c.faults.loseEepromWriteAck = 1; }, Outcome::Ok,
         Stage::None, "", false, true, nullptr, 1},
    };
    return cases;
}

// A case's name as a test name: letters and digits, the rest as "_" ("page 7 CRC-blind": page_7_CRC_blind).
inline std::string FaultCaseTestName(const FaultCase& c) {
    std::string name = c.name;
    for (char& ch : name)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) ch = '_';
    return name;
}

// GoogleTest names the case by its name, not by its bytes.
inline void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}
