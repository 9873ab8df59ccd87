// vk6sim: the simulated R/W on a pseudo-terminal. Prints the slave path on stdout and runs until SIGINT or
// SIGTERM; SIGUSR1 writes the report without stopping.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "generated/vk6_version.h"
#include "sim/options.h"
#include "sim/simulator.h"

namespace {

// Called while the simulator runs, on SIGUSR1, and once more after it has stopped. Without a path
// the report goes to stderr, which leaves stdout to the slave path.
void WriteReport(const vk6sim::Simulator& sim, const std::string& path) {
    const std::string json = sim.reportJson();
    if (path.empty()) {
        std::cerr << json << std::flush;
        return;
    }
    // Readers never see a half-written report.
    const std::string tmp = path + ".tmp";
    {
        // The enclosing braces close the stream, and so flush it, before the rename below gives
        // the file its final name.
        std::ofstream out(tmp, std::ios::trunc);
        out << json;
    }
    std::rename(tmp.c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    vk6sim::ProgramOptions options;
    try {
        options = vk6sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
        // Help and version are answered before any key settings or files are read, so a problem
        // there cannot hide them.
        if (options.help) {
            std::cout << vk6sim::UsageText();
            return 0;
        }
        if (options.version) {
            std::cout << "vk6sim " VK6_VERSION_TEXT "\n";
            return 0;
        }
        const vk6sim::KeySettings keys = vk6sim::LoadKeySettings(vk6sim::ProcessEnvironment());
        if (!options.idCodeSpec.empty()) {
            // Resolved here and not in ParseOptions, because the names primary, alternate and
            // diagnostic need the loaded key settings.
            options.config.idCode = vk6sim::ResolveIdCode(options.idCodeSpec, keys);
            if (!options.config.idCode)
                throw vk6sim::UsageError(
                    "--id-code: primary, alternate, diagnostic, 16 characters or 32 hex digits");
        }
        if (!options.firmwarePath.empty()) {
            std::ifstream in(options.firmwarePath, std::ios::binary);
            if (!in) throw vk6sim::UsageError("--firmware: cannot read " + options.firmwarePath);
            options.config.firmware =
                std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // Compared after all options are parsed, so --rom-size may stand before or after
            // --firmware.
            if (options.config.firmware->size() > options.config.romSize)
                throw vk6sim::UsageError("--firmware: image larger than the ROM");
        }
        if (options.config.comNumber > 0) {
            const char* dir = std::getenv("VK6_COM_DIR");
            // An empty VK6_COM_DIR counts as not set.
            options.config.comDir = dir && *dir ? dir : "/tmp/vk6com";
            if (!(dir && *dir))
                std::cerr
                    << "vk6sim: VK6_COM_DIR is not set; using /tmp/vk6com (export it for the tool too)\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "vk6sim: " << e.what() << "\n";
        // Exit status 2 means a bad option or setting; 1 means that the simulator itself failed.
        return 2;
    }

    // Signals are taken synchronously by this thread; the simulator's thread inherits the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) sigaddset(&signals, s);
    // Must happen before the Simulator is built. Left unblocked, SIGTERM would by default end the
    // process before sim.stop() and the last report.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        vk6sim::Simulator sim(options.config);
        sim.start();
        // std::endl flushes, so a script reading the path through a pipe gets it at once.
        std::cout << sim.slavePath() << std::endl;
        if (!sim.comLinkPath().empty())
            std::cerr << "vk6sim: " << sim.comLinkPath() << " -> " << sim.slavePath() << "\n";
        for (;;) {
            int sig = 0;
            if (sigwait(&signals, &sig) != 0) continue;
            if (sig == SIGUSR1) {
                WriteReport(sim, options.reportPath);
                continue;
            }
            // SIGINT, SIGTERM and SIGHUP all end the loop and lead to the same orderly stop.
            break;
        }
        sim.stop();
        WriteReport(sim, options.reportPath);
    } catch (const std::exception& e) {
        std::cerr << "vk6sim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
