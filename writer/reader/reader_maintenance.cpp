// Maintenance commands of the R/W's own protocol: transmitter switch, pass-through, EEPROM.
#include "writer/reader/reader_maintenance.h"

#include <algorithm>
#include <optional>

#include "writer/reader/reader_frame.h"
#include "writer/reader/reader_protocol.h"
#include "writer/retry_note.h"
#include "writer/timeouts.h"

namespace {

constexpr uint8_t kEepromSubCode = 0x83;  // writes, and the reads of areas 3, factory and all data
constexpr size_t kReplyHeader = 7;        // STX 00 status length sub start count

struct KindInfo {
    uint8_t readSubCode;
    const char* readTitle;
    const char* writeTitle;
};

KindInfo InfoFor(uint8_t kind) {
    switch (kind) {
        case 0:
            return {0x70, "EEPROM_RDWR_CMD RX: ", "EEPROM_RDWR_CMD TX: "};
        case 1:
            return {0x72, "EEPROM_RDWR_CMD2 RX: ", "EEPROM_RDWR_CMD2 TX: "};
        case 2:
            return {0x73, "EEPROM_RDWR_CMD3 RX: ", "EEPROM_RDWR_CMD3 TX: "};
        case 3:
            return {kEepromSubCode, "EEPROM_RDWR_CMD4 RX: ", "EEPROM_RDWR_CMD4 TX: "};
        case eeprom::kFactoryData:
            return {kEepromSubCode, "Read Factory Init Data RX: ", "??????? TX: "};
        case eeprom::kAllEepromData:
            return {kEepromSubCode, "Read All EEPROM RX: ", "EEPROM_ALLDATA TX: "};
        default:  // the RC663's own EEPROM
            return {0x7C, "RC663_EEPROM_RDWR RX: ", "??????? TX: "};
    }
}

}  // namespace

bool ReaderProtocol::ReaderAck(size_t count) {
    // The status is the third byte: never accept fewer than three.
    if (!WaitForReaderReply(timeouts::kReaderAckMs, std::max<size_t>(count, 3))) return false;
    link_.RxGetByte();
    link_.RxGetByte();
    return ReaderAccepted(link_.RxGetByte());
}

bool ReaderProtocol::TXON_OFF_CMD(uint8_t value) {
    const uint8_t data[] = {0x9E, value};
    SendReaderFrame(ReaderFrame(reader::kLetterN, data), QStringLiteral("TXON_OFF_CMD: "), false, false);
    return ReaderAck(9);
}

bool ReaderProtocol::PassThroughCmd(uint8_t letter, std::span<const uint8_t> data, size_t* replyLength,
                                    std::vector<uint8_t>* out) {
    // Fewer than three bytes hold no status; a frame's length byte holds at most 255 data bytes.
    if (*replyLength < 3 || data.size() > 255) return false;
    SendReaderFrame(ReaderFrame(letter, data), QStringLiteral("PassThroughCmd: "), false, false);
    const size_t length = *replyLength;
    if (!WaitForReaderReply(timeouts::kReaderAckMs, length)) return false;
    std::vector<uint8_t> reply(length);
    for (auto& byte : reply) byte = link_.RxGetByte();
    if (!ReaderAccepted(reply[reader::kStatusIndex])) return false;
    out->assign(reply.begin() + 3, reply.end());
    *replyLength = length - 3;
    return true;
}

bool ReaderProtocol::EepromWrite(uint8_t kind, uint8_t startWord, std::span<const uint16_t> words) {
    if (words.size() > eeprom::kMaxWriteWords) return false;
    std::vector<uint8_t> data{kEepromSubCode, kind, startWord, static_cast<uint8_t>(words.size())};
    for (const uint16_t word : words) {
        data.push_back(static_cast<uint8_t>(word & 0xFF));
        data.push_back(static_cast<uint8_t>(word >> 8));
    }
    const auto frame = ReaderFrame(reader::kLetterN, data);
    const auto send = [&] {
        SendReaderFrame(frame, QString::fromUtf8(InfoFor(kind).writeTitle), false, false);
    };
    // Only an intact reply is the R/W's answer: in a damaged one even an "accepted" status may be a
    // refusal that lost a bit, and a missing one says nothing at all.
    const auto answered = [this] {
        const bool accepted = ReaderAck(8);
        return LastReply() == ReaderReplyState::Intact ? std::optional<bool>(accepted) : std::nullopt;
    };
    send();
    if (const std::optional<bool> answer = answered()) return *answer;
    const std::span<const uint8_t> written = std::span<const uint8_t>(data).subspan(4);
    for (int rewrite = 0;; ++rewrite) {
        const DetailText exchange = link_.ExchangeName();
        NoteRetry(retries_, log_, RetryCause::EepromWrite,
                  DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                               "%1 の応答が破損したか届きません。"
                                               "書き込まれた内容を読み出して確かめます"))
                      .Arg(exchange));
        if (!link_.DrainUntilQuiet(timeouts::kResyncQuietMs, timeouts::kResyncMaxMs)) return false;
        std::vector<uint8_t> there;
        if (!EepromRead(kind, startWord, static_cast<uint8_t>(words.size()), &there)) return false;
        if (std::equal(there.begin(), there.end(), written.begin(), written.end())) return true;
        if (rewrite >= timeouts::kEepromWriteRetries) {
            link_.NoteFailure(
                LinkFailureKind::WrongAnswer,
                DetailText(
                    QT_TRANSLATE_NOOP("LinkFailure", "%1 の後、EEPROMから書き込んだ内容が読み出せません"))
                    .Arg(exchange));
            return false;
        }
        send();
        if (const std::optional<bool> answer = answered()) return *answer;
    }
}

bool ReaderProtocol::EepromRead(uint8_t kind, uint8_t startWord, uint8_t count, std::vector<uint8_t>* out) {
    const KindInfo info = InfoFor(kind);
    std::vector<uint8_t> data{info.readSubCode};
    if (info.readSubCode == kEepromSubCode) data.push_back(kind);
    data.push_back(startWord);
    data.push_back(count);
    const auto frame = ReaderFrame(reader::kLetterO, data);
    const size_t dataLength = 2u * count;
    if (!AskReader([&] { SendReaderFrame(frame, QString::fromUtf8(info.readTitle), false, false); },
                   timeouts::kReaderAckMs, dataLength + 10))
        return false;
    uint8_t header[kReplyHeader];
    for (auto& byte : header) byte = link_.RxGetByte();
    if (!ReaderAccepted(header[reader::kStatusIndex])) return false;
    if (header[4] != info.readSubCode || header[5] != startWord || header[6] != count) {
        link_.NoteFailure(LinkFailureKind::WrongAnswer,
                          DetailText(QT_TRANSLATE_NOOP("LinkFailure", "%1 の応答が別のワード範囲のものです"))
                              .Arg(link_.ExchangeName()));
        return false;
    }
    out->resize(dataLength);
    for (auto& byte : *out) byte = link_.RxGetByte();
    return true;
}

bool ReaderProtocol::EepromInit(bool factory, bool scanModeByte) {
    std::vector<uint8_t> data;
    if (factory)
        data = {0x6F};
    else if (scanModeByte)
        data = {0x71, 0x01};
    else
        data = {0x71};
    const QString title = factory ? QStringLiteral("EEPROM_FACT_CMD: ") : QStringLiteral("EEPROM_INIT_CMD: ");
    SendReaderFrame(ReaderFrame(reader::kLetterN, data), title, false, false);
    return ReaderAck(8);
}
