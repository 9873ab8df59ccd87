// Import speed: a 256 KB and a 2 MB S-record file read by the tool's Motorola import, beside srec_cat
// reading the same file into a binary.
//
//   vk6bench_import
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "writer/image/image_import.h"
#include "writer/target_map.h"

namespace {

// Builds a pseudo-random binary for each ROM size, has srec_cat turn it into an S-record file,
// then times two readers of that file: the import in this process and srec_cat as a child process.
// Both go through the same best-of-several timer, and the printed ratio is import time over
// srec_cat time, so below 1 the import was faster.
constexpr int kRepeats = 5;

// Keeps the fastest run, since other work on the machine can only add time. Nanoseconds become
// milliseconds: 2500000 gives 2.5.
double BestOf(const std::function<void()>& run) {
    double best = 1e18;
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A program that fails to start also ends up false here. The exit code means something only
    // after a normal exit, so that is tested first.
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const struct {
        const char* label;
        int romIndex;
        uint32_t size;
    } cases[] = {{"256 KB", 11, 256 * 1024}, {"2 MB", 18, 2 * 1024 * 1024}};
    std::printf("%-8s %10s %12s %14s %8s\n", "image", "lines", "import ms", "srec_cat ms", "ratio");
    for (const auto& c : cases) {
        const TargetMap map = TargetMapFor(5, c.romIndex);
        const QString bin = QDir(dir.path()).filePath(QStringLiteral("image.bin"));
        const QString mot = QDir(dir.path()).filePath(QStringLiteral("image.mot"));
        const QString out = QDir(dir.path()).filePath(QStringLiteral("out.bin"));
        QFile file(bin);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        QByteArray bytes(static_cast<qsizetype>(c.size), '\0');
        uint32_t x = 7;
        // The seed restarts at 7 for each case, so every run gets the same bytes. The top byte is
        // taken because the low bits of such a generator repeat quickly; the first is 0x3D.
        for (auto& b : bytes) b = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
        file.write(bytes);
        // Closing flushes the buffered bytes before srec_cat opens the file.
        file.close();
        if (!Run(QStringLiteral("srec_cat"),
                 {bin, "-binary", "-offset", QString::number(map.romStart), "-o", mot, "-motorola"})) {
            std::fprintf(stderr, "srec_cat could not write the S-record file\n");
            return 1;
        }
        qsizetype lines = 0;
        bool ok = true;
        // Reading the file is timed too, as srec_cat also has to read it.
        const double importMs = BestOf([&] {
            QString error;
            const auto text = ReadImportText(mot, &error);
            std::vector<uint8_t> image;
            ok = text && ImportMotorolaText(*text, map, image).ok && image.size() == c.size;
            lines = text ? text->count(QLatin1Char('\n')) : 0;
        });
        const double srecMs = BestOf([&] {
            Run(QStringLiteral("srec_cat"), {mot, "-motorola", "-o", out, "-binary"});
        });
        std::printf("%-8s %10lld %12.1f %14.1f %8.2f%s\n", c.label, static_cast<long long>(lines), importMs,
                    srecMs, importMs / srecMs, ok ? "" : "  (import failed!)");
    }
    return 0;
}
