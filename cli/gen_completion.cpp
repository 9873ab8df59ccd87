// Writes vk6update-cli's bash completion from its template (packaging/vk6update-cli.bash-completion.in),
// filling in from the tool's tables what an option's value may be, the image files' endings and the
// eeprom actions. Run at build time: vk6gen-completion TEMPLATE OUTPUT.
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "cli/option_table.h"
#include "cli/options.h"
#include "writer/image/image_import.h"

namespace {

// A word the completion offers goes into the script unquoted: only characters the shell reads as such.
bool PlainWord(const QString& word) {
    static const QRegularExpression kPlain(QStringLiteral("^[A-Za-z0-9._+-]+$"));
    return kPlain.match(word).hasMatch();
}

QString Arm(const QStringList& names, const QString& body) {
    return QStringLiteral("        %1)\n%2            return\n            ;;\n")
        .arg(names.join(QStringLiteral(" | ")), body);
}

// What an option's value arm runs to fill COMPREPLY; empty when a choice cannot be written.
QString ValueBody(const OptionRow& row) {
    switch (row.completion) {
        case ValueCompletion::Nothing:
            break;
        case ValueCompletion::Choices: {
            const QStringList choices = row.choices();
            for (const QString& choice : choices)
                if (!PlainWord(choice)) return {};
            return QStringLiteral("COMPREPLY=($(compgen -W \"%1\" -- \"$cur\"))")
                .arg(choices.join(QLatin1Char(' ')));
        }
        case ValueCompletion::Port:
            return QStringLiteral("_vk6update_cli_port");
        case ValueCompletion::ImageFile:
            return QStringLiteral("_vk6update_cli_image_files");
        case ValueCompletion::AnyFile:
            return QStringLiteral("_filedir");
        case ValueCompletion::Folder:
            return QStringLiteral("_filedir -d");
    }
    return {};
}

// The case arms on the word before the cursor, one per value option, and one for the options whose value
// is typed (nothing to offer, but no command or file either). Empty when a choice cannot be written.
QString OptionValueArms() {
    QString arms;
    QStringList typed;
    for (const OptionRow& row : OptionRows()) {
        if (!row.value) continue;
        QStringList names{QLatin1String(row.name)};
        if (row.alias) names.append(QLatin1String(row.alias));
        if (row.completion == ValueCompletion::Nothing) {
            typed.append(names);
            continue;
        }
        const QString body = ValueBody(row);
        if (body.isEmpty()) return {};
        arms += Arm(names, QStringLiteral("            %1\n").arg(body));
    }
    if (!typed.isEmpty()) arms += Arm(typed, QString());
    arms.chop(1);  // the template's line ends the last arm
    return arms;
}

// An extglob pattern for _filedir that takes each ending in any case: "@([hH][eE][xX]|[mM][oO][tT])".
QString ImageFilePattern() {
    QStringList endings;
    for (const ImageFileExtension& known : kImageFileExtensions) {
        QString ending;
        for (const QChar c : QString::fromLatin1(known.extension).mid(1))
            ending += c.isLetter() ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper()) : QString(c);
        endings.append(ending);
    }
    return QStringLiteral("@(%1)").arg(endings.join(QLatin1Char('|')));
}

QString EepromActions() {
    QStringList actions;
    for (const char* action : kEepromActions) actions.append(QLatin1String(action));
    return actions.join(QLatin1Char(' '));
}

bool Fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "vk6gen-completion: %s %s\n", what, qPrintable(detail));
    return false;
}

bool Generate(const QString& templatePath, const QString& outputPath) {
    QFile in(templatePath);
    if (!in.open(QIODevice::ReadOnly)) return Fail("cannot read", templatePath);
    QString script = QString::fromUtf8(in.readAll());
    const QString arms = OptionValueArms();
    if (arms.isEmpty()) return Fail("an option's choice is not a plain word:", templatePath);
    for (const char* marker : {"@OPTION_VALUES@", "@IMAGE_FILES@", "@EEPROM_ACTIONS@"})
        if (script.count(QLatin1String(marker)) != 1)
            return Fail("the template needs one", QLatin1String(marker));
    script.replace(QStringLiteral("@OPTION_VALUES@"), arms);
    script.replace(QStringLiteral("@IMAGE_FILES@"), ImageFilePattern());
    script.replace(QStringLiteral("@EEPROM_ACTIONS@"), EepromActions());
    QFile out(outputPath);
    const QByteArray bytes = script.toUtf8();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
        !out.flush())
        return Fail("cannot write", outputPath);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vk6gen-completion TEMPLATE OUTPUT\n");
        return 2;
    }
    return Generate(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
