// Proving a new bit rate before anything is erased: a short burst of inquiries the boot program answers
// while it waits for the program/erase transition (they change nothing on the chip), each reply whole, its
// checksum right, and equal to the first answer to the same inquiry. One damaged or missing reply fails the
// proof: the line does not carry that rate well enough to trust a flash write to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "writer/link_failure.h"

class BootProtocol;
class SerialLink;
struct MainWindowSettings;

// The burst, in the order its command bytes go out: the supported-device, erase-block and status
// inquiries, three times. The erase-block reply is the longest inquiry reply the chip gives, so most of
// the burst's bytes come back from the module; every command byte is one the tool sends as well.
std::span<const uint8_t> LinkProofInquiries();

struct LinkProofResult {
    bool carried = false;
    int exchanges = 0;      // inquiries answered whole before the proof ended
    size_t replyBytes = 0;  // the bytes of those replies
    LinkFailure failure;    // why it was not carried (none when it was)
};

// Sends the burst at the link's speed now and stops at the first reply that is damaged, missing or not the
// same as before.
LinkProofResult ProveLink(BootProtocol& boot, SerialLink& link);

// The proof runs with the automatic bit rate always, with a fixed one when asked for.
bool LinkProofWanted(const MainWindowSettings& main);
