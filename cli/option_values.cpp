/*
 * Reads the text of option values into CliOptions and lists the words that completion can offer.
 * The readers share one signature so that table rows can point at them, and they return an empty
 * string on success or the refusal to show. Most work in two steps: the text's form is judged
 * first, then its range, often by the boot frame's own checks, and only then is the field written.
 * A caller must therefore stop on a non-empty return.
 */
#include "cli/option_values.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <limits>
#include <string_view>
#include <utility>

#include "cli/port_plan.h"
#include "services/language.h"
#include "writer/boot/bit_rate_choice.h"
#include "writer/boot/frame_values.h"
#include "writer/cpu_profiles.h"
#include "writer/image/regular_file.h"
#include "writer/port/port_names.h"
#include "writer/target_map.h"

namespace {

// Plain decimal digits only: no sign, no blanks, no exponent (a blank would be read past silently).
std::optional<int64_t> Integer(const QString& text, int64_t low, int64_t high) {
    // Eighteen digits at most keeps the number below the int64_t limit, which has nineteen, so the
    // conversion cannot overflow. A longer number is treated like text that is no number at all.
    static const QRegularExpression kDigits(QStringLiteral("^[0-9]{1,18}$"));
    if (!kDigits.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    // Both limits are included: with 0 and 60000, as --reset-wait passes them, 60000 is taken and
    // 60001 gives no value.
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

// Any integer the text holds; the range is the frame check's to judge.
constexpr std::pair<int64_t, int64_t> kAnyInteger = {std::numeric_limits<int64_t>::min(),
                                                     std::numeric_limits<int64_t>::max()};

// Returns the label's position in kRomSizeLabels, ignoring case, so `256k` finds 256K but `256`
// finds nothing. The length is passed along because a string_view need not end in a null
// character.
std::optional<int32_t> RomSizeIndexByLabel(const QString& label) {
    for (size_t i = 0; i < kRomSizeLabels.size(); ++i)
        if (label.compare(QLatin1String(kRomSizeLabels[i].data(), kRomSizeLabels[i].size()),
                          Qt::CaseInsensitive) == 0)
            return static_cast<int32_t>(i);
    return std::nullopt;
}

// --bitrate's word for the rate the tool picks, and --verify's two modes.
constexpr const char* kAutoBitRate = "auto";
// These words serve both ReadVerify and VerifyModeChoices, so what completion offers is what the
// reader accepts.
constexpr const char* kVerifyChecksum = "checksum";
constexpr const char* kVerifyReadback = "readback";

// Gives, for example, "--speed: 'fast' is not a speed in bit/s". All three texts go into a single
// arg() call, which replaces the markers in one pass, so a `%3` typed inside the value is printed
// as it is.
QString Bad(const QString& option, const QString& value, const QString& expected) {
    return QStringLiteral("%1: '%2' is not %3").arg(option, value, expected);
}

// A value the boot frame cannot carry: the option, the value and its range.
QString OutOfFrame(const QString& option, const FrameValueProblem& problem) {
    return option + QStringLiteral(": ") + FrameValueReason(problem);
}

// --ratio1 and --ratio2: any integer the text holds, then that ratio's range in the frame.
QString ReadRatio(std::optional<uint8_t>& field, FrameValue ratio, const QString& option, const QString& v) {
    const auto n = Integer(v, kAnyInteger.first, kAnyInteger.second);
    if (!n) return Bad(option, v, QStringLiteral("a ratio of 1 to 255"));
    if (const auto problem = CheckRatio(ratio, *n)) return OutOfFrame(option, *problem);
    // The cast keeps only the low eight bits, so it has to follow the range check: 257 would
    // otherwise be stored as 1.
    field = static_cast<uint8_t>(*n);
    return QString();
}

}  // namespace

// Takes a device path or a COM name, each with its own checks, and adds it to the ports as typed.
QString ReadPort(CliOptions& o, const QString& option, const QString& v) {
    static const QRegularExpression kComText(QStringLiteral("^COM[1-9][0-9]*$"));
    if (IsDevicePath(v)) {
        if (!QFileInfo::exists(v)) return QStringLiteral("%1: no such device '%2'").arg(option, v);
        // A file or a directory would only fail later, after the scan of the other ports.
        if (const QString problem = SerialDeviceProblem(v); !problem.isEmpty())
            return QStringLiteral("%1: '%2' %3").arg(option, v, problem);
    } else if (!kComText.match(v).hasMatch() || !ScanPortNumber(v)) {
        // `com3` and `COM07` fail the pattern, which wants capitals and no leading zero. Text that
        // fits the pattern must still get a number from ScanPortNumber.
        return Bad(option, v, QStringLiteral("COM1 to COM255 or a device path"));
    }
    // Appended, not assigned, because --port may be repeated; the order typed is kept.
    o.ports.append(v);
    return QString();
}

QString ReadSpeed(CliOptions& o, const QString& option, const QString& v) {
    // The upper limit is far below what int32_t holds, so the cast below loses nothing.
    const auto n = Integer(v, 1, 4000000);
    if (!n) return Bad(option, v, QStringLiteral("a speed in bit/s"));
    o.speed = static_cast<int32_t>(*n);
    return QString();
}

// Only emptiness is judged here; RunUpdateCommand looks at the file itself before any job starts.
QString ReadImage(CliOptions& o, const QString& option, const QString& v) {
    // `--image "$FIRMWARE"` with the variable unset: taken as "no --image", it would write the embedded
    // image and report OK for firmware nobody asked for.
    if (v.isEmpty()) return QStringLiteral("%1: give a FILE (it is empty)").arg(option);
    o.imageFile = v;
    return QString();
}

QString ReadCpu(CliOptions& o, const QString& option, const QString& v) {
    const CpuProfile* cpu = CpuProfileByName(v);
    if (!cpu) return Bad(option, v, CpuNameChoice());
    o.cpuKind = cpu->settingsNumber;
    return QString();
}

QString ReadRomSize(CliOptions& o, const QString& option, const QString& v) {
    // Assigned before it is judged: an unknown label leaves the field empty, and that emptiness
    // then selects the refusal below.
    o.romSizeIndex = RomSizeIndexByLabel(v);
    const auto label = [](std::string_view text) { return QLatin1String(text.data(), text.size()); };
    return o.romSizeIndex ? QString()
                          : Bad(option, v,
                                QStringLiteral("a ROM size label (%1 to %2)")
                                    .arg(label(kRomSizeLabels.front()), label(kRomSizeLabels.back())));
}

QString ReadFrequency(CliOptions& o, const QString& option, const QString& v) {
    // A plain decimal with at most two places (no exponent, nan or inf), then the frame's range.
    static const QRegularExpression kDecimal(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,2})?$"));
    // `13.56` and `5` fit the pattern; `.5`, `13.` and `1e2` do not. Zero fits as well, and is
    // turned away by the 0.01 test below.
    bool ok = kDecimal.match(v).hasMatch();
    const double mhz = ok ? v.toDouble(&ok) : 0.0;
    if (!ok || mhz < 0.01)
        return Bad(option, v, QStringLiteral("a frequency in MHz (0.01 to 655.35, at most two decimals)"));
    // The pattern lets through up to 999.99, so the upper limit is this check's to enforce.
    if (const auto problem = CheckInputFrequency(mhz)) return OutOfFrame(option, *problem);
    o.frequencyMHz = static_cast<float>(mhz);
    return QString();
}

// A ValueRule has no room for an extra argument, so each ratio gets its own thin reader that names
// the field and the range to use.
QString ReadRatio1(CliOptions& o, const QString& option, const QString& v) {
    return ReadRatio(o.ratio1, FrameValue::Ratio1, option, v);
}

QString ReadRatio2(CliOptions& o, const QString& option, const QString& v) {
    return ReadRatio(o.ratio2, FrameValue::Ratio2, option, v);
}

QString ReadBitRate(CliOptions& o, const QString& option, const QString& v) {
    if (v == QLatin1String(kAutoBitRate)) {
        o.autoBitRate = true;
        return QString();
    }
    const auto n = Integer(v, kAnyInteger.first, kAnyInteger.second);
    if (!n)
        return Bad(option, v, QStringLiteral("a bit rate in bit/s or %1").arg(QLatin1String(kAutoBitRate)));
    if (const auto problem = CheckNewBitRate(*n)) return OutOfFrame(option, *problem);
    o.newBitRate = static_cast<int32_t>(*n);
    // Cleared along with storing the rate: left true, it would still make the table's row report
    // `--bitrate auto` as in effect.
    o.autoBitRate = false;
    return QString();
}

QString ReadBitRateList(CliOptions& o, const QString& option, const QString& v) {
    const auto rates = ParseBitRateList(v);
    if (!rates) return Bad(option, v, QStringLiteral("bit rates in bit/s separated by commas"));
    // Every rate is checked before the list is stored, so one bad rate refuses the whole list and
    // leaves the field untouched.
    for (const int32_t rate : *rates)
        if (const auto problem = CheckNewBitRate(rate)) return OutOfFrame(option, *problem);
    o.bitRateList = *rates;
    return QString();
}

// `checksum` sets the field to false, so the table's inEffect does not count it and giving it
// outside update and station is not refused on that ground.
QString ReadVerify(CliOptions& o, const QString& option, const QString& v) {
    if (v == QLatin1String(kVerifyReadback)) {
        o.verifyReadback = true;
    } else if (v == QLatin1String(kVerifyChecksum)) {
        o.verifyReadback = false;
    } else {
        return Bad(
            option, v,
            QStringLiteral("%1 or %2").arg(QLatin1String(kVerifyChecksum), QLatin1String(kVerifyReadback)));
    }
    return QString();
}

QString ReadResetWait(CliOptions& o, const QString& option, const QString& v) {
    const auto n = Integer(v, 0, 60000);
    if (!n) return Bad(option, v, QStringLiteral("0 to 60000 ms"));
    o.resetWaitMs = static_cast<int32_t>(*n);
    return QString();
}

// The option's name goes unused, as no refusal is made here, but the parameter stays because the
// table's function pointer needs this signature.
QString ReadBackupDir(CliOptions& o, const QString&, const QString& v) {
    o.backupDir = v;
    return QString();
}

QString ReadLogFile(CliOptions& o, const QString& option, const QString& v) {
    // An empty logFile means no audit trail to WriteAuditLines, so an unset shell variable would
    // otherwise switch the log off without a word.
    if (v.isEmpty()) return option + QStringLiteral(": give a file");
    o.logFile = v;
    return QString();
}

QString ReadLanguage(CliOptions& o, const QString& option, const QString& v) {
    if (!LanguageFromCode(v)) return Bad(option, v, QStringLiteral("ja or en"));
    o.language = v;
    return QString();
}

QStringList CpuChoices() {
    return CpuNames();
}

QStringList RomSizeChoices() {
    QStringList labels;
    for (const std::string_view label : kRomSizeLabels)
        labels.append(QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size())));
    return labels;
}

// These are suggestions, not a limit: ReadBitRate also takes other rates that CheckNewBitRate does
// not object to.
QStringList BitRateChoices() {
    QStringList words{QLatin1String(kAutoBitRate)};
    for (const int32_t rate : DefaultAutoBitRates()) words.append(QString::number(rate));
    return words;
}

QStringList VerifyModeChoices() {
    return {QLatin1String(kVerifyChecksum), QLatin1String(kVerifyReadback)};
}

QStringList LanguageChoices() {
    return {LanguageCode(Language::Japanese), LanguageCode(Language::English)};
}
