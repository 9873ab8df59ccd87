// Firmware files dropped on the main window: the first local file of a drop replaces the image.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

#include "app/rx_prog_app_form.h"
#include "writer/image/file_import.h"

namespace {
QStringList LocalFiles(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}
}  // namespace

void TRXProgAppForm::AcceptDroppedFiles() {
    setAcceptDrops(true);
    // The read-only log would take the drop for itself and refuse it; the whole window is the target.
    SPTMemo->setAcceptDrops(false);
    SPTMemo->viewport()->setAcceptDrops(false);
}

void TRXProgAppForm::dragEnterEvent(QDragEnterEvent* event) {
    // Not while an update holds the image.
    if (!updateRunning_ && !LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TRXProgAppForm::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(event->mimeData());
    if (updateRunning_ || files.isEmpty()) return;
    event->acceptProposedAction();
    // The import may show a message box: run it after the drop has finished, not inside the drag.
    QMetaObject::invokeMethod(
        this, [this, files] { FilesDropped(files); }, Qt::QueuedConnection);
}

void TRXProgAppForm::FilesDropped(const QStringList& paths) {
    raise();
    activateWindow();
    DropFileName = paths.isEmpty() ? QString() : paths.front();
    if (DropFileName.isEmpty() || !controller_) return;
    const FileImportResult imported = ImportAndLog(
        *controller_, DropFileName, [this](const QString& text, bool force) { MainLog(text, force); });
    if (imported.kind == FileImportResult::Kind::Unreadable) {
        // Nothing changed: no CRC line, no result line. A FIFO or a device is refused without opening it.
        ReportError(QDir::toNativeSeparators(DropFileName) + QStringLiteral("\n\n") + imported.reason);
    }
}
