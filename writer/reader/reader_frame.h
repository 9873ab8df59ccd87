// Frames of the R/W's own command protocol: STX 00 letter n data... ETX sum CR.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace reader {
inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kEtx = 0x03;
inline constexpr uint8_t kCr = 0x0D;
inline constexpr uint8_t kLetterO = 0x4F;
inline constexpr uint8_t kLetterN = 0x4E;
inline constexpr uint8_t kLetterG = 0x47;
inline constexpr uint8_t kAccepted = 0x30;  // status byte of an accepted command
inline constexpr size_t kStatusIndex = 2;
inline constexpr char kExpectedModule[] = "M517H9   ";  // the supported module, 9 characters
}  // namespace reader

// Low 8 bits of the sum of STX through ETX; n is read from byte 3. Bytes missing from a short
// frame count as absent, never read.
uint8_t FrameSum(std::span<const uint8_t> frame);

// Whether a reply begins with a whole frame as the R/W sends it: STX, 0x00, status, n, n data bytes, ETX,
// its FrameSum and CR. The tool reads replies by position; one that fails this was damaged on the line.
bool ReaderReplyIntact(std::span<const uint8_t> reply);

// The whole frame for a command letter and its data (the first data byte is the sub-command).
std::vector<uint8_t> ReaderFrame(uint8_t letter, std::span<const uint8_t> data);

// The model check on a received model name (9 characters and a NUL).
bool ModuleTextMatches(const std::array<char, 10>& received);
