// The link proof's burst against a scripted boot program on the manual clock: the bytes it sends, and
// each way a reply can fail it (a damaged checksum, an error response, a reply that differs from the first
// one with its sum still right, no reply at all), ending at that reply.
#include "writer/boot/link_proof.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/controller_fixture.h"
#include "writer/boot/boot_frame.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes GoodProofReply(uint8_t command) {
    switch (command) {
        case 0x20:
            return BootFrame(0x30, Bytes{1, 9, '8', 'a', '0', '2', 'R', 'X', '2', '3', '1'});
        case 0x26:
            return BootFrame(0x36, Bytes{2, 0xFF, 0xFF, 0xF8, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0,
                                         0x00, 0xFF, 0xFF, 0xF7, 0xFF});
        case 0x4F:
            return BootFrame(0x5F, Bytes{0x1F, 0x00});
    }
    return {};
}

struct ProofFault {
    const char* name;
    int at;  // the exchange (from 0) whose reply is spoilt; -1: none
    std::function<std::optional<Bytes>(Bytes)> spoil;  // nullopt: no reply at all
    LinkFailureKind kind;
    const char* english;  // part of the failure's English text
};

}  // namespace

TEST(LinkProof, SendsItsBurstAndStopsAtTheFirstReplyThatFailsIt) {
    const ProofFault faults[] = {
        {"clean", -1, nullptr, LinkFailureKind::None, ""},
        {"a damaged bit", 4,
         [](Bytes b) {
             b[3] ^= 0x10;
             return std::optional<Bytes>(b);
         },
         LinkFailureKind::BadChecksum, "wrong checksum"},
        {"an error response", 1,
         [](Bytes) {
             return std::optional<Bytes>(Bytes{0xA6, 0x80});
         },
         LinkFailureKind::ErrorResponse, "erase-block"},
        // Two bits whose changes cancel in the sum: only the comparison with the first answer sees them.
        {"another answer, its sum right", 3,
         [](Bytes b) {
             b[7] += 1;
             b[8] -= 1;
             return std::optional<Bytes>(b);
         },
         LinkFailureKind::WrongAnswer, "differs from its first reply"},
        {"no reply", 6, [](Bytes) { return std::optional<Bytes>(); }, LinkFailureKind::Timeout, "1000 ms"},
        {"a reply cut short", 8,
         [](Bytes b) {
             b.resize(3);
             return std::optional<Bytes>(b);
         },
         LinkFailureKind::Timeout, "status"},
    };
    const std::span<const uint8_t> burst = LinkProofInquiries();
    ASSERT_EQ(Bytes(burst.begin(), burst.end()),
              (Bytes{0x20, 0x26, 0x4F, 0x20, 0x26, 0x4F, 0x20, 0x26, 0x4F}));
    for (const ProofFault& f : faults) {
        SCOPED_TRACE(f.name);
        ScriptedController t;
        ASSERT_EQ(t.controller->OpenPort(1), 1);
        int exchange = 0;
        t.port->onWrite = [&](const Bytes& block) {
            ASSERT_EQ(block.size(), 1u);
            std::optional<Bytes> reply = GoodProofReply(block[0]);
            if (exchange++ == f.at) reply = f.spoil(*reply);
            if (reply)
                t.port->ArriveAfter(2, QByteArray(reinterpret_cast<const char*>(reply->data()),
                                                  static_cast<qsizetype>(reply->size())));
        };
        const uint32_t started = t.clock.TickMs();
        const LinkProofResult result = ProveLink(t.controller->Boot(), t.controller->Link());
        const bool clean = f.at < 0;
        EXPECT_EQ(result.carried, clean);
        EXPECT_EQ(result.failure.kind, f.kind);
        EXPECT_TRUE(result.failure.detail.English().contains(QLatin1String(f.english)))
            << result.failure.detail.English().toStdString();
        // The burst ends at the reply that failed it: nothing more is asked.
        const size_t sent = clean ? burst.size() : static_cast<size_t>(f.at) + 1;
        EXPECT_EQ(t.port->written, Bytes(burst.begin(), burst.begin() + static_cast<std::ptrdiff_t>(sent)));
        EXPECT_EQ(result.exchanges, clean ? 9 : f.at);
        size_t replyBytes = 0;
        for (int i = 0; i < result.exchanges; ++i)
            replyBytes += GoodProofReply(burst[static_cast<size_t>(i)]).size();
        EXPECT_EQ(result.replyBytes, replyBytes);
        // A clean burst costs its replies' time only; a missing reply its one wait.
        if (clean) {
            EXPECT_LT(t.clock.TickMs() - started, 100u);
        }
        if (f.kind == LinkFailureKind::Timeout) {
            EXPECT_GE(t.clock.TickMs() - started, 1000u);
        }
    }
}

TEST(LinkProof, RunsWithTheAutomaticRateAndAFixedOneOnRequest) {
    const struct {
        bool autoRate, proveFixed, wanted;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const auto& c : cases) {
        MainWindowSettings main;
        main.autoBitRate = c.autoRate;
        main.proveFixedBitRate = c.proveFixed;
        EXPECT_EQ(LinkProofWanted(main), c.wanted) << c.autoRate << c.proveFixed;
    }
}
