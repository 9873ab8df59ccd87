// Everything the tool prints goes through here, from any thread: log lines, message lines, results, the
// JSON object and the progress bar. The bar lives on the last lines of stderr and only on a terminal; it is
// taken away before any other line is printed and drawn again after it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <mutex>

class Console {
  public:
    struct Mode {
        bool logToStderr = false;  // --json: stdout carries only the JSON object
        bool quiet = false;        // no log lines
        bool bar = false;          // draw the progress bar (stderr is a terminal)
    };
    explicit Console(Mode mode, std::FILE* out = stdout, std::FILE* err = stderr);

    // A line of the window's log.
    void Log(const QString& line);
    // A message box of the window, an error or a warning: stderr, one line per line of text.
    void Error(const QString& text);
    // What the command reports as its result (a table, a version): stdout, or stderr with --json.
    void Result(const QString& line);
    // The JSON object: stdout, once; stderr when stdout cannot take it.
    void Json(const QByteArray& json);
    // The command's last JSON object to stdout: false when stdout cannot take it (nothing else is written;
    // the caller puts its own copy on stderr with JsonToStderr).
    bool JsonToStdout(const QByteArray& json);
    void JsonToStderr(const QByteArray& json);
    // A whole text as it is (the manual page, the version): stdout.
    void Text(const QString& text);
    // The terminal bell on stdout (the caller knows stdout is a terminal).
    void Bell();

    // stdout was closed when the tool started: what would go there is lost (noted once on stderr).
    void StdoutClosedAtStart();
    // Whether anything meant for stdout was lost: the exit status must say so.
    bool OutputLost();

    bool BarEnabled() const { return mode_.bar; }
    // Replaces the bar's lines and draws them; an empty list removes the bar.
    void SetBar(const QStringList& lines);

  private:
    // A stream that failed (a closed pipe, a full disk) is written no more; the failure is noted once on
    // the other stream and the run goes on.
    void WriteLocked(std::FILE* stream, const QString& line);
    void WriteBytesLocked(std::FILE* stream, const QByteArray& bytes);
    void NoteFailedLocked(std::FILE* stream);
    void EraseBarLocked();
    void DrawBarLocked();

    Mode mode_;
    std::FILE* out_;
    std::FILE* err_;
    std::mutex mutex_;
    QStringList bar_;
    int drawn_ = 0;  // bar lines on the screen now
    bool outFailed_ = false;
    bool errFailed_ = false;
};

// Platform: whether the stream is a terminal, and its width in columns (80 when unknown).
bool IsTerminal(std::FILE* stream);
int TerminalColumns(std::FILE* stream);
// Platform: makes a console that shows the streams read what the tool writes, UTF-8. Windows sets the
// console's output code page for the run (and gives the old one back at the end); POSIX terminals take the
// bytes as they come.
void UseUtf8Console();
