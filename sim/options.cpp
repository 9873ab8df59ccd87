/*
 * Turns the command line into a ProgramOptions and supplies the help text. ParseOptions takes the
 * arguments in order, looks each name up in a table of flags and then in a table of options with
 * values, and runs the setter found there, which writes straight into the result. Number, Decimal
 * and Probability do the strict text conversion for those setters. Problems are thrown as
 * UsageError, so a caller gets a complete result or none. An ID code is only kept as text and
 * needs ResolveIdCode once the key settings are at hand.
 */
#include "sim/options.h"

#include <charconv>
#include <functional>
#include <map>

namespace vk6sim {

namespace {

// Reads an unsigned decimal number and throws UsageError for anything else. from_chars skips no
// blanks and takes no sign or 0x prefix here, so " 5", "-1" and "0x10" are all refused.
uint64_t Number(const std::string& option, const std::string& text, uint64_t max) {
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end pointer must reach the end of the text: "12k" parses as 12 but stops at the k and is
    // refused. Empty text fails through ec, and a value too large for 64 bits does too.
    if (ec != std::errc() || p != text.data() + text.size() || v > max)
        throw UsageError(option + ": expected a number up to " + std::to_string(max));
    return v;
}

// A plain decimal (an exponent allowed: 1e-5) from 0 to max.
double Decimal(const std::string& option, const std::string& text, double max, const char* what) {
    // stod throws invalid_argument or out_of_range, both derived from logic_error. Catching the
    // base turns either into the same UsageError as a value outside the range.
    try {
        size_t used = 0;
        const double v = std::stod(text, &used);
        // `used` catches trailing text: "0.5x" converts to 0.5 with 3 of 4 characters used. A NaN
        // fails both comparisons and so is refused as well.
        if (used == text.size() && v >= 0 && v <= max) return v;
    } catch (const std::logic_error&) {
    }
    throw UsageError(option + ": " + what);
}

double Probability(const std::string& option, const std::string& text) {
    return Decimal(option, text, 1.0, "a probability from 0 to 1");
}

}  // namespace

const char* UsageText() {
    // The defaults and size lists in this text are typed by hand, not taken from SimConfig or
    // FaultConfig, so a changed default or a new option has to be entered here too.
    return R"(NAME
    vk6sim - simulated VK6 R/W (VK6X-M517H9) on a pseudo-terminal

SYNOPSIS
    vk6sim [options]

DESCRIPTION
    A simulated R/W module: its reader firmware and the RX boot program, with flash and EEPROM, behind a
    pseudo-terminal. It prints the terminal's path and runs until SIGINT or SIGTERM; SIGUSR1 writes the
    report. vk6update and vk6update-cli update it as they update a real module: for training, and for
    testing scripts and production-line set-ups without hardware.

OPTIONS
    --com N                 create the link COMN in $VK6_COM_DIR (default /tmp/vk6com), removed on exit
    --state DIR             keep flash and EEPROM in DIR across runs
    --firmware FILE         initial flash: raw ROM image, placed to end at 0xFFFFFFFF
    --cpu KIND              RX231 (default), RX630, RX63T
    --rom-size SIZE         32K 48K 64K 96K 128K 192K 256K (default) 320K 384K 512K 768K 1M 1.5M 2M
    --speed BPS             reader firmware line speed (default 19200)
    --model TEXT            module name, 9 characters padded with blanks (default "M517H9")
    --program-mode-code D   9 digits accepted by the program-mode command (default: key settings)
    --id-code CODE          turn ID code protection on: primary|alternate|diagnostic (key settings),
                            16 characters or 32 hex digits
    --seed N                seed of every random fault (default 1)
    --no-wire-timing        no pacing: bytes and device work take no real time
    --match-zeros N         0x00 bytes needed before the bit-rate matching answer (default 1)
    --max-bit-rate BPS      highest new bit rate accepted (default 1000000)
    --adapter-latency-ms N  model a USB serial adapter: bytes to the tool wait until N ms passed or
                            a 62-byte packet filled (default 0: a direct line)
    --tx-power N            transmitter power reported while on (default 245)
    --serial N              the module's serial number, part of its factory EEPROM data (default 0)
    --restart-ms N          restart time (default 300)
    --block-erase-us N      erase time per 2 KB (default 12000)
    --page-program-us N     256-byte page program time (default 1800)
    --checksum-us N         CRC / sum time (default 9000)
    --blank-check-us N      blank check time (default 2000)
    --reply-us N            reader firmware reply time (default 500)
    --eeprom-write-us N     EEPROM change time (default 4000)
    --frame-gap-ms N        drop a frame left incomplete this long (default 100)
    --report FILE           JSON report file (default: stderr)
    --help                  this text; --version the version

FAULTS
    --silent  --only-speed BPS  --ack-second-mode-set  --no-rom-version  --reported-version TEXT  --other-model
    --reject-program-code  --refuse-bit-rate-match  --nak-erase K  --drop-erase K  --nak-page N
    --drop-page N  --corrupt-page N  --crc-blind-page N  --sum-blind-page N  --blank-check-top  --wrong-crc  --power-cut-after-page N  --refuse-eeprom-init
    --corrupt-rate P  --garble-above BPS  --reply-delay-ms MS  --match-reply-delay-ms MS
    --reply-split N  --reply-split-gap-ms MS
    --damage-page-ack N  --lose-page N  --part-page-lose-ack N  --bad-sum-page N  --damage-crc-reply N
    --damage-crc-value N  --damage-sum-reply N  --damage-read-reply N  --damage-version-reply N
    --lose-eeprom-write-ack N  --line-fault-times K

LINE MODELS
    Each byte on the wire, either way; each model with its own random stream of --seed.
    --lost-rate P                 a byte never arrives
    --extra-rate P                a byte arrives followed by a byte the line made up
    --speed-damage-rate P         a byte is damaged with P * (speed / BPS)^X, at most 1
    --speed-damage-reference BPS  that reference speed (default 115200)
    --speed-damage-exponent X     that exponent (default 1: twice the speed, twice the damage)
    --burst-rate P                a burst of damaged bytes starts at a byte
    --burst-length N              the bytes a burst damages in a row (default 8)

ENVIRONMENT
    VK6_COM_DIR      directory of the COMn links (default /tmp/vk6com)
    VK6_PROGRAM_MODE_CODE, VK6_PRIMARY_ID_CODE, VK6_ALTERNATE_ID_CODE, VK6_DIAGNOSTIC_ID_CODE,
    VK6_KEYS_FILE    the codes the simulated module accepts (as for vk6update-cli)
)";
}

// A repeated option overwrites the earlier value, so the last one wins. --help and --version only
// set a flag and do not end the parsing: a bad argument beside them still throws.
ProgramOptions ParseOptions(const std::vector<std::string>& args) {
    ProgramOptions o;
    // These references point into `o`, so the setters below fill the object that is returned, with
    // no copying step at the end.
    SimConfig& c = o.config;
    // Set before the arguments are read, so that --no-wire-timing can still switch it off.
    c.wireTiming = true;  // the program behaves like the module unless told otherwise
    FaultConfig& f = c.faults;
    DeviceTimes& t = c.times;
    constexpr uint64_t kU32 = 0xFFFFFFFFull;

    // The lambdas hold references to locals of this call, so neither table may outlive it, for
    // instance by being made static.
    const std::map<std::string, std::function<void()>> flags = {
        {"--no-wire-timing", [&] { c.wireTiming = false; }},
        {"--silent", [&] { f.silent = true; }},
        {"--ack-second-mode-set", [&] { f.ackSecondModeSet = true; }},
        {"--no-rom-version", [&] { f.noRomVersion = true; }},
        {"--other-model", [&] { f.otherModel = true; }},
        {"--reject-program-code", [&] { f.rejectProgramCode = true; }},
        {"--refuse-bit-rate-match", [&] { f.refuseBitRateMatch = true; }},
        {"--wrong-crc", [&] { f.wrongCrc = true; }},
        {"--blank-check-top", [&] { f.blankCheckTop = true; }},
        {"--refuse-eeprom-init", [&] { f.refuseEepromInit = true; }},
        {"--help", [&] { o.help = true; }},
        {"--version", [&] { o.version = true; }},
        {"-h", [&] { o.help = true; }},
    };
    using Setter = std::function<void(const std::string& name, const std::string& value)>;
    // Makes a setter for one 32-bit field. The inner lambda's reference is bound to the field
    // itself, not to the parameter, so it stays valid after u32 has returned. The kU32 limit means
    // the cast cannot cut off high bits.
    auto u32 = [&](uint32_t& field) -> Setter {
        return [&field](const std::string& n, const std::string& v) {
            field = static_cast<uint32_t>(Number(n, v, kU32));
        };
    };
    // Each setter also receives the option's name, so that one helper can serve many options and
    // still name the right one in its error.
    const std::map<std::string, Setter> valued = {
        {"--com", [&](const std::string& n,
                      const std::string& v) { c.comNumber = static_cast<int>(Number(n, v, 255)); }},
        {"--state", [&](const std::string&, const std::string& v) { c.stateDir = v; }},
        {"--firmware", [&](const std::string&, const std::string& v) { o.firmwarePath = v; }},
        {"--cpu",
         [&](const std::string& n, const std::string& v) {
             auto k = ParseCpuKind(v);
             if (!k) throw UsageError(n + ": RX231, RX630 or RX63T");
             c.cpu = *k;
         }},
        {"--rom-size",
         [&](const std::string& n, const std::string& v) {
             auto s = ParseRomSize(v);
             // The list in the message is written out here and again in UsageText; a size added to
             // ParseRomSize belongs in both.
             if (!s)
                 throw UsageError(n +
                                  ": one of 32K 48K 64K 96K 128K 192K 256K 320K 384K 512K 768K 1M 1.5M 2M");
             c.romSize = *s;
         }},
        {"--speed", u32(c.readerSpeed)},
        {"--reported-version",
         [&](const std::string& n, const std::string& v) {
             // Exactly 9 characters, with no padding as --model has. This also refuses an empty
             // value, which in FaultConfig means that the fault is off.
             if (v.size() != 9) throw UsageError(n + ": 9 characters");
             f.reportedVersion = v;
         }},
        {"--model",
         [&](const std::string& n, const std::string& v) {
             if (v.size() > 9) throw UsageError(n + ": at most 9 characters");
             c.model = v;
             // The length was checked above, so resize can only pad and never cuts: "M517H9" gets
             // three blanks.
             c.model.resize(9, ' ');
         }},
        {"--program-mode-code",
         [&](const std::string& n, const std::string& v) {
             if (!IsProgramModeCode(v)) throw UsageError(n + ": exactly 9 decimal digits");
             c.programModeCode = v;
         }},
        {"--id-code", [&](const std::string&, const std::string& v) { o.idCodeSpec = v; }},
        {"--seed", [&](const std::string& n, const std::string& v) { c.seed = Number(n, v, UINT64_MAX); }},
        {"--match-zeros", u32(c.bitRateMatchZeros)},
        {"--max-bit-rate", u32(c.maxBitRate)},
        {"--adapter-latency-ms", u32(c.adapterLatencyMs)},
        {"--tx-power",
         [&](const std::string& n, const std::string& v) {
             // The limit keeps the cast from wrapping: 70000 is refused instead of becoming 4464.
             c.txPower = static_cast<uint16_t>(Number(n, v, 0xFFFF));
         }},
        {"--serial", u32(c.serial)},
        {"--restart-ms", u32(t.restartMs)},
        {"--block-erase-us", u32(t.blockEraseUs)},
        {"--page-program-us", u32(t.pageProgramUs)},
        {"--checksum-us", u32(t.checksumUs)},
        {"--blank-check-us", u32(t.blankCheckUs)},
        {"--reply-us", u32(t.replyUs)},
        {"--eeprom-write-us", u32(t.eepromWriteUs)},
        {"--frame-gap-ms", u32(t.frameGapMs)},
        {"--report", [&](const std::string&, const std::string& v) { o.reportPath = v; }},
        {"--only-speed", u32(f.onlySpeed)},
        {"--nak-erase", u32(f.nakErase)},
        {"--drop-erase", u32(f.dropErase)},
        {"--nak-page", u32(f.nakPage)},
        {"--drop-page", u32(f.dropPage)},
        {"--corrupt-page", u32(f.corruptPage)},
        {"--crc-blind-page", u32(f.crcBlindPage)},
        {"--sum-blind-page", u32(f.sumBlindPage)},
        {"--power-cut-after-page", u32(f.powerCutAfterPage)},
        {"--garble-above", u32(f.garbleAbove)},
        {"--corrupt-rate",
         [&](const std::string& n, const std::string& v) { f.corruptRate = Probability(n, v); }},
        {"--reply-delay-ms", u32(f.replyDelayMs)},
        {"--match-reply-delay-ms", u32(f.matchReplyDelayMs)},
        {"--reply-split", u32(f.replySplit)},
        {"--reply-split-gap-ms", u32(f.replySplitGapMs)},
        {"--damage-page-ack", u32(f.damagePageAck)},
        {"--lose-page", u32(f.losePage)},
        {"--part-page-lose-ack", u32(f.partPageLoseAck)},
        {"--bad-sum-page", u32(f.badSumPage)},
        {"--damage-crc-reply", u32(f.damageCrcReply)},
        {"--damage-crc-value", u32(f.damageCrcValue)},
        {"--damage-sum-reply", u32(f.damageSumReply)},
        {"--damage-read-reply", u32(f.damageReadReply)},
        {"--damage-version-reply", u32(f.damageVersionReply)},
        {"--lose-eeprom-write-ack", u32(f.loseEepromWriteAck)},
        {"--line-fault-times", u32(f.lineFaultTimes)},
        // The line models.
        {"--lost-rate", [&](const std::string& n, const std::string& v) { f.lostRate = Probability(n, v); }},
        {"--extra-rate",
         [&](const std::string& n, const std::string& v) { f.extraRate = Probability(n, v); }},
        {"--speed-damage-rate",
         [&](const std::string& n, const std::string& v) { f.speedDamageRate = Probability(n, v); }},
        {"--speed-damage-reference",
         [&](const std::string& n, const std::string& v) {
             f.speedDamageReference = static_cast<uint32_t>(Number(n, v, kU32));
             // SpeedDamageProbability returns 0 for a zero reference, so accepting 0 would
             // silently switch off the model that was asked for.
             if (f.speedDamageReference == 0) throw UsageError(n + ": a line speed above 0");
         }},
        {"--speed-damage-exponent",
         [&](const std::string& n, const std::string& v) {
             // With exponent 0 the damage probability is the plain rate at every speed. Negative
             // values are refused, so a faster line is never damaged less than a slower one.
             f.speedDamageExponent = Decimal(n, v, 64.0, "a number from 0 to 64");
         }},
        {"--burst-rate",
         [&](const std::string& n, const std::string& v) { f.burstRate = Probability(n, v); }},
        {"--burst-length",
         [&](const std::string& n, const std::string& v) {
             f.burstLength = static_cast<uint32_t>(Number(n, v, 4096));
             // A zero length would leave --burst-rate without effect, because both LineModelsOn
             // and Carry require a length above 0.
             if (f.burstLength == 0) throw UsageError(n + ": at least 1 byte");
         }},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool inlineValue = false;
        // Only the first '=' splits, so "--state=a=b" gives the value "a=b". The rfind from
        // position 0 is a prefix test: an argument without the leading "--" is left whole.
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        // A flag takes no value. "--silent=1" skips this branch, is not found in the other table
        // either and ends as an unknown option.
        if (auto it = flags.find(name); it != flags.end() && !inlineValue) {
            it->second();
            continue;
        }
        auto it = valued.find(name);
        // Plain words without dashes end here as well, since the program takes no positional
        // arguments.
        if (it == valued.end()) throw UsageError("unknown option " + name);
        // inlineValue, not an empty `value`, decides this: "--state=" passes an empty text on to
        // its setter and does not swallow the next argument.
        if (!inlineValue) {
            if (i + 1 >= args.size()) throw UsageError(name + ": missing value");
            // Advancing i uses up the value, so the loop does not read it as an option. It is
            // taken as it stands, even with leading dashes: "--com --silent" fails in Number, not
            // as a missing value.
            value = args[++i];
        }
        it->second(name, value);
    }
    return o;
}

// Separate from ParseOptions because the three names stand for codes from the key settings, which
// parsing does not have. The names must match exactly; other text, such as "Primary", goes to
// ParseIdCode as a literal code. The result may be empty, so the caller has to check it before
// use.
std::optional<IdCode> ResolveIdCode(const std::string& spec, const KeySettings& keys) {
    if (spec == "primary") return keys.primaryId;
    if (spec == "alternate") return keys.alternateId;
    if (spec == "diagnostic") return keys.diagnosticId;
    return ParseIdCode(spec);
}

}  // namespace vk6sim
