// A running simulator plus the tool's end of its wire, and the walk from the reader firmware into the boot
// program's program/erase state, all with plain bytes.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "sim/simulator.h"
#include "tests/sim/wire_client.h"

namespace vk6test {

inline constexpr char kProgramModeCode[] = "123456789";

vk6sim::SimConfig BaseConfig(vk6sim::CpuKind cpu = vk6sim::CpuKind::Rx231);

struct Rig {
    std::unique_ptr<vk6sim::Simulator> sim;
    std::unique_ptr<WireClient> wire;
    vk6sim::CpuKind cpu = vk6sim::CpuKind::Rx231;
};

Rig StartRig(const vk6sim::SimConfig& config);
bool WaitForMode(const vk6sim::Simulator& sim, vk6sim::Mode mode);

Bytes SetProgramModeFrame(const std::string& digits);
Bytes ProbeFrame();

// Each step asserts; after it the boot program waits for the ID code (expectIdCheck) or for program/erase
// commands at `newRate`.
void EnterBootProgram(Rig& rig);
void MatchBitRate(Rig& rig);
void SelectDeviceAndRate(Rig& rig, uint32_t newRate);
void EnterCommandState(Rig& rig, uint32_t newRate = 115200, bool expectIdCheck = false);

uint8_t AckFor(vk6sim::CpuKind cpu);  // transition / ID check acknowledgement

// Erase every block of the user area below the boot area (by address or by number as the chip wants).
void EraseUserArea(Rig& rig);
// Program every non-blank page of `image` (mapped at romStart) below the CRC end; returns pages sent.
int ProgramImage(Rig& rig, const std::vector<uint8_t>& image, uint32_t romStart);

}  // namespace vk6test
