// Shared pieces of the fuzz targets: a reader over the fuzz input and a wire peer that answers every block
// the tool writes with the next piece of that input, through the same serial-port seam the unit tests use.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tests/support/controller_fixture.h"

namespace fuzz {

// Consumes the input from the front; reads past the end give zeros, so every input is usable.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t U32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | Byte();
        return value;
    }
    QByteArray Take(size_t count) {
        count = std::min(count, Remaining());
        QByteArray bytes(reinterpret_cast<const char*>(data_ + at_), static_cast<qsizetype>(count));
        at_ += count;
        return bytes;
    }
    QByteArray Rest() { return Take(Remaining()); }
    size_t Remaining() const { return size_ - at_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Qt's event processing, reached from the controller's waits, wants an application object.
inline void EnsureQtApplication() {
    static int argc = 1;
    static char name[] = "vk6fuzz";
    static char* argv[] = {name, nullptr};
    static auto* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// A controller whose peer replies to each written block with the next reply of the input: a length byte,
// a timing byte (bits 0-3: delay in 40 ms steps, so some replies come after the tool gave up; bits 4-5: the
// reply leaves in that many extra pieces, 30 ms apart; bits 6-7: length x 256, for the long replies), then
// the bytes. An exhausted input answers nothing more.
struct WireRig : ScriptedController {
    explicit WireRig(Input& input) : in(input) {
        ShowEverything();  // every log path runs
        port->onWrite = [this](const std::vector<uint8_t>&) { Answer(); };
    }
    // VK6_FUZZ_VERBOSE shows what an input did, for looking after the corpus.
    ~WireRig() {
        if (std::getenv("VK6_FUZZ_VERBOSE"))
            for (const QString& line : log.lines) std::fprintf(stderr, "  %s\n", qPrintable(line));
    }
    void Answer() {
        if (in.Remaining() == 0) return;
        const size_t low = in.Byte();
        const uint8_t timing = in.Byte();
        const QByteArray reply = in.Take(low + 256u * (timing >> 6));
        const uint32_t delay = (timing & 0x0F) * 40u;
        const int pieces = 1 + ((timing >> 4) & 3);
        const qsizetype step = std::max<qsizetype>(1, (reply.size() + pieces - 1) / pieces);
        uint32_t at = delay;
        for (qsizetype from = 0; from < reply.size(); from += step, at += 30)
            port->ArriveAfter(at, reply.mid(from, step));
    }
    Input& in;
};

}  // namespace fuzz
