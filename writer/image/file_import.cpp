/*
 * Runs one import through the controller and turns its outcome into log lines and a result. The
 * read error is tested first, because a 0 return alone cannot tell an unreadable file from a
 * rejected one.
 */
#include "writer/image/file_import.h"

#include "writer/flash_wr_rx_cont.h"

FileImportResult ImportAndLog(TFlashWrRXCont& c, const QString& path, const MainLogFn& log) {
    FileImportResult result;
    QString readError;
    const int imported = c.ImportImageFile(path, &readError);
    if (!readError.isEmpty()) {
        result.kind = FileImportResult::Kind::Unreadable;
        result.reason = readError;
        return result;
    }
    if (imported) {
        log(QStringLiteral("OK: Read ROM Data"), true);
        log(ImportSummaryLine(c.Image().ImportedBytes(), c.Image().LastImportBase()), true);
        result.kind = FileImportResult::Kind::Imported;
        return result;
    }
    log(QStringLiteral("NG: Read ROM Data"), true);
    result.kind = FileImportResult::Kind::Failed;
    // An unknown type is turned away before any parse, so LastImport would still describe an
    // earlier file here.
    if (ImageFileKindOf(path) == ImageFileKind::Unknown) {
        log(UnknownImageTypeLogLine(), true);
        result.reason = ImageFileProblem(path);
    } else {
        log(ImportFailureLogLine(c.Image().LastImport(), c.Map()), true);
        result.reason = ImportFailureReason(c.Image().LastImport(), c.Map());
    }
    return result;
}
