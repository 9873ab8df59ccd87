// On a clean line an update sends exactly what it sent before the tool learnt to retry: the whole wire
// as the module received it (every frame, its bytes and the line speed it came at), pinned by its
// SHA-256. Only the count of bit-rate matching zeros is left out: it depends on when the first answer
// arrives, not on the tool. A change here is a change of what every module on every line receives:
// re-pin only for a change of the wire that is meant.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <functional>

#include "tests/support/sim_update_rig.h"

namespace {

// The frames as one hash; a run of matching zeros counts as one zero.
QString WireDigest(const std::vector<vk6sim::FrameRecord>& frames, size_t* counted) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool inZeros = false;
    *counted = 0;
    for (const vk6sim::FrameRecord& frame : frames) {
        const bool zero = frame.name == "BitRateMatch" && frame.bytes == std::vector<uint8_t>{0x00};
        if (zero && inZeros) continue;
        inZeros = zero;
        ++*counted;
        const QByteArray head =
            QByteArray::number(frame.lineSpeed) + ' ' + QByteArray::number(frame.bytes.size());
        hash.addData(head + ':');
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(frame.bytes.data()),
                                    static_cast<qsizetype>(frame.bytes.size())));
    }
    return QString::fromLatin1(hash.result().toHex());
}

struct WireCase {
    const char* name;
    std::function<void(WriterSettings&)> settings;
    bool alreadyCurrent;  // the module holds the image before the run that is captured
    size_t frames;        // after the zeros are folded
    const char* sha256;   // of the wire before retries existed
};

TEST(CleanWire, AnUpdateSendsWhatItAlwaysSent) {
    const WireCase cases[] = {
        {"defaults", [](WriterSettings&) {}, false, 730,
         "8b9822efb6c76871b2870fd4cd557fa2701efed578d2b75cfe1b1e87007526d3"},
        // Every reader frame the run has (the EEPROM's reads and writes) and a memory read of every page.
        {"EEPROM restore and read-back verify",
         [](WriterSettings& s) {
             s.main.eepromRestore = true;
             s.main.verifyReadback = true;
         },
         false, 1333, "1ee0bbd2453e916e238a068bf9031c19fe553710c13fc1d1f50d21c0c3c853c2"},
        // The checksum, the top's memory reads, the sum and the read-back of a module that is up to date.
        {"skip if current on a module that is",
         [](WriterSettings& s) {
             s.main.skipIfCurrent = true;
             s.main.verifyReadback = true;
         },
         true, 667, "3e3dd05ec5ea3409450c4ebd5bab8fb316dd6a331248bd209d950564542e992f"},
    };
    for (const WireCase& c : cases) {
        SimUpdateRig rig;
        if (c.alreadyCurrent) {
            ASSERT_TRUE(rig.Update().ok);
        }
        c.settings(rig.settings);
        rig.sim->clearFrameLog();
        const UpdateOutcome outcome = rig.Update();
        ASSERT_TRUE(outcome.ok) << c.name << "\n" << rig.log.lines.join(u'\n').toStdString();
        EXPECT_EQ(outcome.skipped, c.alreadyCurrent) << c.name;
        EXPECT_TRUE(rig.FlashBelowCrcEndEqualsImage()) << c.name;
        size_t counted = 0;
        const QString digest = WireDigest(rig.sim->frameLog(), &counted);
        EXPECT_EQ(counted, c.frames) << c.name;
        EXPECT_EQ(digest.toStdString(), c.sha256) << c.name;
    }
}

}  // namespace
