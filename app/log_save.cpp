// The log's pop-up items Copy and Save: the log leaves the window as the operator reads it.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextCursor>

#include "app/rx_prog_app_form.h"

namespace {
// The log's text with the paragraph separators of a selection made plain line ends.
QString PlainText(const QString& selection) {
    QString text = selection;
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// Writes `text` as UTF-8 to `path`, whole or not at all; the system's reason on failure.
QString SaveText(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) return file.errorString();
    return {};
}
}  // namespace

void TRXProgAppForm::MnCopyLogClick() {
    const QString selection = SPTMemo->textCursor().selectedText();
    QApplication::clipboard()->setText(selection.isEmpty() ? SPTMemo->toPlainText() : PlainText(selection));
}

void TRXProgAppForm::MnSaveLogClick() {
    QFileDialog dialog(this, tr("ログの保存"), QDir::homePath(),
                       tr("テキストファイル (*.txt);;すべてのファイル (*)"));
    dialog.setObjectName(QStringLiteral("LogSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    QString text = SPTMemo->toPlainText();
    if (!text.isEmpty()) text += QLatin1Char('\n');  // a text file ends its last line
    if (const QString problem = SaveText(path, text); !problem.isEmpty()) {
        QMessageBox box(
            QMessageBox::Warning, QStringLiteral("VK6Update"),
            tr("ログを %1 に保存できませんでした。\n%2").arg(QDir::toNativeSeparators(path), problem),
            QMessageBox::Ok, this);
        RunModal(box);
    }
}
