/*
 * Keeps the state of one module's update behind a mutex and turns it into a line of text. The
 * setters store what they are told; Snapshot copies it under the same lock and works out rate and
 * time left, and the render functions then need no lock. SetStep begins a stage and clears gauge
 * and page, so a percentage or address set before it is lost.
 */
#include "cli/progress_bar.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBarCells = 24;

bool IsWide(char32_t c) {
    // East Asian wide and fullwidth ranges: enough for the tool's Japanese texts.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6);
}

QString Duration(double seconds) {
    const long long s = std::llround(seconds);
    // Minutes run on past the hour: 3725 s becomes 62:05.
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString Rate(double bytesPerSecond) {
    if (bytesPerSecond >= 1024.0 * 1024.0)
        return QStringLiteral("%1 MB/s").arg(bytesPerSecond / (1024.0 * 1024.0), 0, 'f', 1);
    return QStringLiteral("%1 KB/s").arg(bytesPerSecond / 1024.0, 0, 'f', 1);
}

// Cuts by columns and by whole code points, so a surrogate pair is never split. A wide character
// that would cross the limit is left out: of two wide ones, 3 columns keep one and leave a column
// free.
QString Truncated(const QString& text, int columns) {
    if (DisplayWidth(text) <= columns) return text;
    QString out;
    int width = 0;
    for (const char32_t c : text.toUcs4()) {
        const int w = IsWide(c) ? 2 : 1;
        if (width + w > columns) break;
        width += w;
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

}  // namespace

int DisplayWidth(const QString& text) {
    int width = 0;
    for (const char32_t c : text.toUcs4()) width += IsWide(c) ? 2 : 1;
    return width;
}

void ProgressSlot::SetPageRange(uint32_t romStart, int pages) {
    std::lock_guard lock(mutex_);
    romStart_ = romStart;
    pages_ = pages;
}

void ProgressSlot::SetByteCounter(std::shared_ptr<const std::atomic<uint64_t>> sent) {
    std::lock_guard lock(mutex_);
    sent_ = std::move(sent);
}

void ProgressSlot::SetStatus(const QString& text) {
    std::lock_guard lock(mutex_);
    status_ = text;
}

void ProgressSlot::SetStep(const QString& title) {
    std::lock_guard lock(mutex_);
    // The same title again is not a new stage; going on would restart the clock and drop the gauge
    // in the middle of one.
    if (title == step_) return;
    step_ = title;
    percent_ = -1;
    page_ = 0;
    stepStart_ = Clock::now();
    // The counter runs on through the stages, so the rate of this one needs its starting value.
    sentAtStepStart_ = sent_ ? sent_->load() : 0;
}

void ProgressSlot::SetGauge(int percent) {
    std::lock_guard lock(mutex_);
    percent_ = percent;
}

void ProgressSlot::SetAddressText(const QString& text) {
    bool ok = false;
    const uint32_t address = text.toUInt(&ok, 16);
    std::lock_guard lock(mutex_);
    // Text that is no hex number, or an address below the range, takes the page display away.
    if (!ok || address < romStart_) {
        page_ = 0;
        return;
    }
    // With romStart 0x1000, address 0x10FF is on page 1 and 0x1100 on page 2.
    page_ = static_cast<int>((address - romStart_) / 256) + 1;
}

void ProgressSlot::Finish() {
    std::lock_guard lock(mutex_);
    done_ = true;
}

ProgressSnapshot ProgressSlot::Snapshot() const {
    std::lock_guard lock(mutex_);
    ProgressSnapshot s;
    s.port = port_;
    s.status = status_;
    s.step = step_;
    s.done = done_;
    // Without a stage or gauge the numbers keep their defaults; the percent of -1 makes the
    // renderer show the status instead.
    if (step_.isEmpty() || percent_ < 0) return s;
    s.percent = percent_;
    s.page = page_;
    s.pages = page_ > 0 ? pages_ : 0;
    const double elapsed = std::chrono::duration<double>(Clock::now() - stepStart_).count();
    if (elapsed > 0 && sent_)
        s.bytesPerSecond = static_cast<double>(sent_->load() - sentAtStepStart_) / elapsed;
    // Assumes the stage goes on at its average pace: 25% after 10 s leaves 10 * 75 / 25 = 30 s. At
    // 0% there is no pace yet and the time stays unknown.
    if (percent_ > 0 && percent_ < 100) s.secondsLeft = elapsed * (100 - percent_) / percent_;
    if (percent_ >= 100) s.secondsLeft = 0;
    return s;
}

QString RenderProgressLine(const ProgressSnapshot& s, bool withPort, int columns) {
    QString line = withPort && !s.port.isEmpty() ? s.port + QStringLiteral(" ") : QString();
    if (s.percent < 0) {
        line += s.status;
        return Truncated(line, columns);
    }
    const int percent = std::clamp(s.percent, 0, 100);
    // Rounds down, so the last cell fills only at 100%: 99 * 24 / 100 gives 23.
    const int filled = percent * kBarCells / 100;
    line += s.step + QStringLiteral(" [") + QString(filled, QLatin1Char('#')) +
            QString(kBarCells - filled, QLatin1Char('-')) + QStringLiteral("] ") +
            QStringLiteral("%1%").arg(percent, 3);
    if (s.pages > 0) line += QStringLiteral("  page %1/%2").arg(s.page).arg(s.pages);
    if (s.bytesPerSecond > 0) line += QStringLiteral("  ") + Rate(s.bytesPerSecond);
    if (s.secondsLeft >= 0) line += QStringLiteral("  ") + Duration(s.secondsLeft) + QStringLiteral(" left");
    return Truncated(line, columns);
}

QStringList RenderProgressLines(const std::vector<ProgressSnapshot>& snapshots, bool withPort, int columns) {
    QStringList lines;
    for (const ProgressSnapshot& s : snapshots) {
        if (s.done || (s.percent < 0 && s.status.isEmpty())) continue;
        lines.append(RenderProgressLine(s, withPort, columns));
    }
    return lines;
}
