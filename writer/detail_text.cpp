/*
 * Renders a text, kept as a source string plus arguments, either through the installed translators
 * or through a private English one. Both forms pass through Render, which picks the pattern,
 * renders the arguments in the same form and lets Fill put them in.
 */
#include "writer/detail_text.h"

#include <QCoreApplication>
#include <QTranslator>

#include "services/language.h"

namespace {

// Loaded once and kept for the program's life: the English of a detail does not depend on which
// translators the front end installed or removed since.
const QTranslator* WriterEnglish() {
    // The first call runs the lambda and its result is kept, a failed load included: null is not
    // retried later.
    static const QTranslator* const translator = [] {
        auto* loaded = new QTranslator;
        if (loaded->load(QString::fromLatin1(kWriterEnglishFile)))
            return static_cast<const QTranslator*>(loaded);
        delete loaded;
        return static_cast<const QTranslator*>(nullptr);
    }();
    return translator;
}

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// %1 .. %99 replaced by the arguments in one pass: an argument that itself holds "%2" stays as it is.
QString Fill(const QString& pattern, const QStringList& args) {
    QString out;
    out.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%') || i + 1 >= pattern.size() || !IsAsciiDigit(pattern[i + 1])) {
            out += c;
            continue;
        }
        qsizetype end = i + 1;
        int number = 0;
        // Takes two digits at most, so "%123" is argument 12 followed by a plain 3.
        while (end < pattern.size() && end < i + 3 && IsAsciiDigit(pattern[end]))
            number = number * 10 + (pattern[end++].unicode() - u'0');
        if (number >= 1 && number <= args.size()) {
            out += args[number - 1];
            i = end - 1;
        } else {
            // Only the percent sign is copied here and the loop then copies the digits, so "%5"
            // with two arguments stays "%5".
            out += c;
        }
    }
    return out;
}

}  // namespace

DetailText::DetailText(const char* context, const char* source) : context_(context), source_(source) {}

DetailText DetailText::Verbatim(const QString& text) {
    DetailText verbatim;
    verbatim.verbatim_ = text;
    return verbatim;
}

DetailText& DetailText::Arg(const QString& verbatim) {
    args_.push_back(Verbatim(verbatim));
    return *this;
}

DetailText& DetailText::Arg(const DetailText& text) {
    // Stored unrendered, so that one object can still give both forms.
    args_.push_back(text);
    return *this;
}

QString DetailText::Translated() const {
    return Render(Form::Translated);
}

QString DetailText::English() const {
    return Render(Form::English);
}

QString DetailText::Render(Form form) const {
    // A verbatim text skips Fill, so a "%1" inside it stays as it is.
    if (source_ == nullptr) return verbatim_;
    QString pattern;
    if (form == Form::Translated) {
        pattern = QCoreApplication::translate(context_, source_);
    } else if (const QTranslator* english = WriterEnglish()) {
        pattern = english->translate(context_, source_);
    }
    // Reached with an empty pattern when the English file did not load or lacks this text.
    if (pattern.isEmpty()) pattern = QString::fromUtf8(source_);
    QStringList args;
    args.reserve(static_cast<qsizetype>(args_.size()));
    for (const DetailText& arg : args_) args.append(arg.Render(form));
    return Fill(pattern, args);
}

bool EnglishDetailsAvailable() {
    return WriterEnglish() != nullptr;
}
