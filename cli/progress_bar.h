// Progress of one module: written by the thread that updates it, read by the thread that draws the bar.
// The bar itself is a pure function of a snapshot, so that its text can be checked without a terminal.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct ProgressSnapshot {
    QString port;      // shown before the rest when several modules run
    QString status;    // what is going on without a gauge: scan text, stage text
    QString step;      // the stage title while the gauge runs ("イレース", "ライト")
    int percent = -1;  // -1: no gauge in this stage
    int page = 0;      // page being written (1-based) of pages; 0: no page yet
    int pages = 0;
    double bytesPerSecond = 0;
    double secondsLeft = -1;  // -1: unknown
    bool done = false;
};

class ProgressSlot {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressSlot(QString port = QString()) : port_(std::move(port)) {}

    // The ROM range the address text runs through, in pages of 256 bytes.
    void SetPageRange(uint32_t romStart, int pages);
    // Bytes sent on the wire so far: the throughput is taken from it.
    void SetByteCounter(std::shared_ptr<const std::atomic<uint64_t>> sent);

    void SetStatus(const QString& text);
    void SetStep(const QString& title);  // a new stage: its gauge starts anew
    void SetGauge(int percent);
    void SetAddressText(const QString& text);
    void Finish();

    ProgressSnapshot Snapshot() const;

  private:
    mutable std::mutex mutex_;
    QString port_;
    QString status_;
    QString step_;
    int percent_ = -1;
    uint32_t romStart_ = 0;
    int pages_ = 0;
    int page_ = 0;
    bool done_ = false;
    Clock::time_point stepStart_ = Clock::now();
    uint64_t sentAtStepStart_ = 0;
    std::shared_ptr<const std::atomic<uint64_t>> sent_;
};

// One line, without control characters, at most `columns` wide (CJK characters count two).
QString RenderProgressLine(const ProgressSnapshot& snapshot, bool withPort, int columns);
// The lines of several modules: finished ones and ones with nothing to show are left out.
QStringList RenderProgressLines(const std::vector<ProgressSnapshot>& snapshots, bool withPort, int columns);

// Columns a text takes on a terminal.
int DisplayWidth(const QString& text);
