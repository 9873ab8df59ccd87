// A text that two kinds of reader need in two languages: the operator reads it in the language in force,
// scripts, the JSON reports and the audit trail read it in English whatever that language is. It keeps its
// Japanese source text and its arguments and renders either form when asked. The English form comes from
// the writer's own English translation (embedded in every program), loaded privately and never installed:
// each text has one source where it is written and one English in translations/writer_en.ts.
#pragma once

#include <QString>
#include <concepts>
#include <vector>

class DetailText {
  public:
    // The context of the failure details' source texts: mark them QT_TRANSLATE_NOOP("LinkFailure", "...").
    static constexpr const char* kContext = "LinkFailure";

    DetailText() = default;
    // source: a text marked in kContext; %1, %2, ... are the arguments in the order Arg adds them.
    explicit DetailText(const char* source) : DetailText(kContext, source) {}
    // A text marked in another context (the boot program's error names).
    DetailText(const char* context, const char* source);
    // A text that reads the same in both forms: a port or device name, the system's error text, a reader
    // command's title as the log shows it.
    static DetailText Verbatim(const QString& text);

    // Arguments: numbers, hex digits and names are put in as they are, the same in both forms; a nested
    // text is rendered in the form being rendered.
    DetailText& Arg(const QString& verbatim);
    DetailText& Arg(const DetailText& text);
    template <std::integral T>
    DetailText& Arg(T number) {
        return Arg(QString::number(number));
    }

    // In the language in force (the installed translators): what the operator reads.
    QString Translated() const;
    // In English: what scripts read. A text the English translation lacks stays in its source language.
    QString English() const;
    bool IsEmpty() const { return source_ == nullptr && verbatim_.isEmpty(); }

  private:
    enum class Form { Translated, English };
    QString Render(Form form) const;

    const char* context_ = nullptr;
    const char* source_ = nullptr;  // null: the text is verbatim_
    QString verbatim_;
    std::vector<DetailText> args_;
};

// Whether the writer's English translation could be loaded (every program embeds it).
bool EnglishDetailsAvailable();
