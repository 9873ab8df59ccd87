/*
 * Tests whether the link carries its present speed by sending a fixed burst of inquiries and
 * comparing repeated answers. ProveLink keeps the first reply to each command and holds the later
 * ones against it, returning at the first failure with the reason and the counts so far.
 * LinkProofWanted tells from the settings whether the proof is to run.
 */
#include "writer/boot/link_proof.h"

#include <algorithm>
#include <array>
#include <vector>

#include "writer/boot/boot_frame.h"
#include "writer/boot/boot_protocol.h"
#include "writer/port/serial_link.h"
#include "writer/writer_settings.h"

namespace {

using namespace boot::cmd;

// The first round only supplies the replies to compare with; the second and third give two
// comparisons for each command. With a single round nothing would be compared.
constexpr std::array<uint8_t, 9> kBurst = {kSupportedDevice, kEraseBlockInfo, kBootProgramStatus,
                                           kSupportedDevice, kEraseBlockInfo, kBootProgramStatus,
                                           kSupportedDevice, kEraseBlockInfo, kBootProgramStatus};

}  // namespace

std::span<const uint8_t> LinkProofInquiries() {
    return kBurst;
}

LinkProofResult ProveLink(BootProtocol& boot, SerialLink& link) {
    LinkProofResult result;
    BootProtocol::ReplyBufferType buffer{};
    // The first answer to each inquiry, which every later one must repeat byte for byte: two damaged bits
    // can cancel in a checksum, never in a comparison.
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> first;
    for (const uint8_t command : kBurst) {
        size_t total = 0;
        if (!boot.Inquiry(command, &total, buffer)) {
            // The link's own record is more exact, so the general "step failed" text is used only
            // when the link noted nothing.
            result.failure = link.LastFailure();
            if (!result.failure)
                result.failure = {LinkFailureKind::StepFailed,
                                  DetailText(QT_TRANSLATE_NOOP("LinkFailure", "ステップ %1 が失敗しました"))
                                      .Arg(BootCommandName(command))};
            return result;
        }
        // Copied out because the next inquiry reuses the buffer; only the first total bytes belong
        // to this reply.
        const std::vector<uint8_t> reply(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(total));
        const auto seen = std::find_if(first.begin(), first.end(),
                                       [command](const auto& entry) { return entry.first == command; });
        if (seen == first.end()) {
            first.emplace_back(command, reply);
        } else if (seen->second != reply) {
            result.failure = {LinkFailureKind::WrongAnswer,
                              DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 の応答が最初の応答と違います"))
                                  .Arg(BootCommandName(command))};
            return result;
        }
        // Reached only by a reply that passed, so a differing one is not counted; a full proof
        // ends with 9 exchanges.
        ++result.exchanges;
        result.replyBytes += total;
    }
    result.carried = true;
    return result;
}

bool LinkProofWanted(const MainWindowSettings& main) {
    return main.autoBitRate || main.proveFixedBitRate;
}
