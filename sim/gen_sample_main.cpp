// vk6gen-sample OUTFILE [VERSION9]: writes the deterministic 262144-byte sample firmware (build-time step);
// the version defaults to the newer sample version, the one the tool embeds.
#include <fstream>
#include <iostream>

#include "sim/sample_firmware.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: vk6gen-sample OUTFILE [VERSION9]\n";
        return 2;
    }
    const std::string version = argc == 3 ? argv[2] : vk6sim::kSampleVersionNew;
    if (version.size() != 9) {
        std::cerr << "vk6gen-sample: the version must have exactly 9 characters\n";
        return 2;
    }
    const auto image = vk6sim::MakeSampleFirmware(version);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) {
        std::cerr << "vk6gen-sample: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
