/*
 * Prints from any thread under one mutex and keeps a redrawable bar below the other output. Error
 * and Result lock, take the bar off, write through WriteBytesLocked and draw the bar again. The
 * Locked helpers expect the lock to be held already, since a std::mutex cannot be taken twice by
 * one thread. The first failure of a stream sets its flag, and later lines for it are dropped.
 */
#include "cli/console.h"

Console::Console(Mode mode, std::FILE* out, std::FILE* err) : mode_(mode), out_(out), err_(err) {}

void Console::WriteLocked(std::FILE* stream, const QString& line) {
    WriteBytesLocked(stream, line.toUtf8() + '\n');
}

void Console::WriteBytesLocked(std::FILE* stream, const QByteArray& bytes) {
    bool& failed = stream == out_ ? outFailed_ : errFailed_;
    if (failed) return;
    const size_t written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    // fwrite may only fill a buffer, so the flush is what brings out a closed pipe or a full disk;
    // a short count fails too.
    if (std::fflush(stream) == 0 && written == static_cast<size_t>(bytes.size())) return;
    std::clearerr(stream);
    NoteFailedLocked(stream);
}

void Console::NoteFailedLocked(std::FILE* stream) {
    bool& failed = stream == out_ ? outFailed_ : errFailed_;
    failed = true;
    const bool isOut = stream == out_;
    std::FILE* other = isOut ? err_ : out_;
    if (isOut ? errFailed_ : outFailed_) return;
    const QByteArray note = QByteArrayLiteral("vk6update-cli: ") + (isOut ? "stdout" : "stderr") +
                            QByteArrayLiteral(" cannot be written any more; the run goes on\n");
    // Written directly: through WriteBytesLocked a failure here would lead back into this
    // function.
    std::fwrite(note.constData(), 1, static_cast<size_t>(note.size()), other);
    std::fflush(other);
}

void Console::Log(const QString& line) {
    if (!mode_.quiet) Result(line);
}

void Console::Error(const QString& text) {
    std::lock_guard lock(mutex_);
    EraseBarLocked();
    // A message box's text may hold several lines (and blank ones that only space it out).
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) WriteLocked(err_, line);
    DrawBarLocked();
}

void Console::Result(const QString& line) {
    std::lock_guard lock(mutex_);
    EraseBarLocked();
    WriteLocked(mode_.logToStderr ? err_ : out_, line);
    DrawBarLocked();
}

// The bar is taken off and not drawn again, though bar_ keeps its lines.
void Console::Json(const QByteArray& json) {
    std::lock_guard lock(mutex_);
    EraseBarLocked();
    WriteBytesLocked(out_, json + '\n');
    // The facts of the run outlive a lost stdout: a script reading stderr still gets them.
    if (outFailed_) WriteBytesLocked(err_, json + '\n');
}

bool Console::JsonToStdout(const QByteArray& json) {
    std::lock_guard lock(mutex_);
    EraseBarLocked();
    WriteBytesLocked(out_, json + '\n');
    return !outFailed_;
}

// Erases no bar, so it belongs after JsonToStdout, which does.
void Console::JsonToStderr(const QByteArray& json) {
    std::lock_guard lock(mutex_);
    WriteBytesLocked(err_, json + '\n');
}

void Console::Text(const QString& text) {
    std::lock_guard lock(mutex_);
    WriteBytesLocked(out_, text.endsWith(QLatin1Char('\n')) ? text.toUtf8() : text.toUtf8() + '\n');
}

void Console::Bell() {
    std::lock_guard lock(mutex_);
    WriteBytesLocked(out_, QByteArrayLiteral("\a"));
}

void Console::StdoutClosedAtStart() {
    std::lock_guard lock(mutex_);
    if (!outFailed_) NoteFailedLocked(out_);
}

bool Console::OutputLost() {
    std::lock_guard lock(mutex_);
    return outFailed_;
}

void Console::SetBar(const QStringList& lines) {
    if (!mode_.bar) return;
    std::lock_guard lock(mutex_);
    // Json can leave the same lines in bar_ with drawn_ at 0, so equal text alone is no reason to
    // skip drawing.
    if (lines == bar_ && drawn_ == lines.size()) return;
    EraseBarLocked();
    bar_ = lines;
    DrawBarLocked();
}

void Console::EraseBarLocked() {
    if (!mode_.bar || drawn_ == 0) return;
    // The cursor sits at the end of the last bar line: clear it, then each line above it.
    QByteArray sequence = "\r\x1b[2K";
    // Three bar lines take one clear and two steps up, so an entry must fill exactly one screen
    // row.
    for (int i = 1; i < drawn_; ++i) sequence += "\x1b[1A\x1b[2K";
    WriteBytesLocked(err_, sequence);
    drawn_ = 0;
}

void Console::DrawBarLocked() {
    if (!mode_.bar || bar_.isEmpty()) return;
    // No newline at the end: EraseBarLocked counts on the cursor staying on the last bar line.
    WriteBytesLocked(err_, bar_.join(QLatin1Char('\n')).toUtf8());
    drawn_ = static_cast<int>(bar_.size());
}
