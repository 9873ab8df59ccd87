#include "sim/reader_firmware.h"

#include <algorithm>

#include "sim/checksums.h"

namespace vk6sim {

namespace {

constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kCr = 0x0D;

// 0x4E leads to HandleWrite; the other two are treated alike and lead to HandleRead.
bool IsLetter(uint8_t b) {
    return b == 0x4E || b == 0x4F || b == 0x47;
}

}  // namespace

// Seven bytes surround the data, and the sum covers everything from STX through ETX because it is
// computed before being appended. Status 0x30 with data 9E 01 gives 02 00 30 02 9E 01 03, the sum,
// then 0D: nine bytes.
std::vector<uint8_t> MakeReaderReply(uint8_t status, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> f;
    f.reserve(data.size() + 7);
    f.push_back(kStx);
    f.push_back(0x00);
    f.push_back(status);
    f.push_back(static_cast<uint8_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(kEtx);
    f.push_back(FrameSum(f));
    f.push_back(kCr);
    return f;
}

ReaderFirmware::ReaderFirmware(const SimConfig& config, std::string programModeCode, FlashModel& flash,
                               EepromModel& eeprom, DeviceServices& services)
    : config_(config),
      programModeCode_(std::move(programModeCode)),
      flash_(flash),
      eeprom_(eeprom),
      services_(services) {}

void ReaderFirmware::Reset() {
    buffer_.clear();
    transmitterOn_ = false;
}

void ReaderFirmware::OnByte(uint8_t byte, TimePoint now) {
    lastByte_ = now;
    buffer_.push_back(byte);
    Scan();
}

// Compares against the last byte received, not the first, so a slow frame survives as long as each
// gap stays below frameGapMs.
void ReaderFirmware::Tick(TimePoint now) {
    if (auto deadline = PartialDeadline(); deadline && now >= *deadline) {
        services_.Frame(buffer_, "Incomplete");
        buffer_.clear();
    }
}

// Empty while nothing is buffered, meaning there is no timeout to wait for.
std::optional<TimePoint> ReaderFirmware::PartialDeadline() const {
    if (buffer_.empty()) return std::nullopt;
    return lastByte_ + std::chrono::milliseconds(config_.times.frameGapMs);
}

// Resynchronises on the next STX whenever the bytes cannot be a frame.
void ReaderFirmware::Scan() {
    // One call can handle several frames. Each pass either returns or removes at least one byte,
    // so the loop ends.
    for (;;) {
        auto stx = std::find(buffer_.begin(), buffer_.end(), kStx);
        if (stx != buffer_.begin()) {
            services_.Frame(std::vector<uint8_t>(buffer_.begin(), stx), "Noise");
            buffer_.erase(buffer_.begin(), stx);
        }
        if (buffer_.empty()) return;
        // Gives up only the leading STX, since a real frame may start inside the rejected bytes.
        // With 02 02 00 4E the first 02 is noise and the scan resumes at the second.
        auto dropFirst = [&] {
            services_.Frame({buffer_.front()}, "Noise");
            buffer_.erase(buffer_.begin());
        };
        // Each header byte is tested as soon as it arrives, so a false STX does not hold up the
        // bytes behind it until a length is known.
        if (buffer_.size() >= 2 && buffer_[1] != 0x00) {
            dropFirst();
            continue;
        }
        if (buffer_.size() >= 3 && !IsLetter(buffer_[2])) {
            dropFirst();
            continue;
        }
        if (buffer_.size() < 4) return;
        // For a length byte of 2 the frame is 9 bytes: data at 4 and 5, ETX at 6, sum at 7, CR at
        // 8.
        const size_t need = size_t{buffer_[3]} + 7;
        if (buffer_.size() < need) return;
        // The sum is not tested here: a well-framed command with a wrong sum is taken whole and
        // gets an error reply from Handle, whereas a wrong ETX or CR gets no reply.
        if (buffer_[need - 3] != kEtx || buffer_[need - 1] != kCr) {
            dropFirst();
            continue;
        }
        std::vector<uint8_t> frame(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(need));
        // Removed before Handle runs, so buffer_ then holds just the bytes that follow this frame.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(need));
        Handle(frame);
    }
}

// The reply time is charged before the reply is handed over, on top of any busy time the command
// itself has added.
void ReaderFirmware::Answer(uint8_t status, const std::vector<uint8_t>& data) {
    services_.Busy(config_.times.replyUs);
    services_.Reply(MakeReaderReply(status, data));
}

void ReaderFirmware::Handle(const std::vector<uint8_t>& frame) {
    const uint8_t n = frame[3];
    const uint8_t* d = frame.data() + 4;
    // A frame without data counts as sub-code 0, and that 0 is echoed in the error reply.
    const uint8_t sub = n ? d[0] : 0;
    // Sums STX through ETX, n + 5 bytes, and compares with the byte after them. For n = 2 that is
    // bytes 0 to 6 against byte 7.
    if (FrameSum(std::span<const uint8_t>(frame.data(), n + 5u)) != frame[n + 5u]) {
        services_.Frame(frame, "BadChecksum");
        Answer(reader_status::kBadChecksum, {sub});
        return;
    }
    if (frame[2] == 0x4E)
        HandleWrite(frame);
    else
        HandleRead(frame);
}

void ReaderFirmware::HandleWrite(const std::vector<uint8_t>& frame) {
    const uint8_t n = frame[3];
    const uint8_t* d = frame.data() + 4;
    const uint8_t sub = n ? d[0] : 0;
    auto log = [&](const char* name) { services_.Frame(frame, name); };
    if (n == 7 && (sub == 0x00 || sub == 0x10)) {
        log("DousaModeSet");
        const uint32_t ordinal = services_.faults().NextModeSet();
        if (services_.faults().config().ackSecondModeSet && ordinal == 1) {
            services_.faults().Fired("ack-second-mode-set");
            return;
        }
        Answer(reader_status::kAccepted, {sub});
        return;
    }
    switch (sub) {
        case 0x9B: {
            log("SetProgramMode");
            if (n != 10) return Answer(reader_status::kBadParameter, {sub});
            if (services_.faults().config().rejectProgramCode) {
                services_.faults().Fired("reject-program-code");
                return Answer(reader_status::kRefused, {sub});
            }
            const std::string digits(reinterpret_cast<const char*>(d + 1), 9);
            if (digits != programModeCode_) return Answer(reader_status::kRefused, {sub});
            Answer(reader_status::kAccepted, {sub});
            services_.RestartIntoBoot();
            return;
        }
        case 0x9E:
            log("TXON_OFF_CMD");
            if (n != 2) return Answer(reader_status::kBadParameter, {sub});
            transmitterOn_ = d[1] != 0;
            return Answer(reader_status::kAccepted, {sub, d[1]});
        case 0x83: {
            log("EepromWrite");
            if (n < 4) return Answer(reader_status::kBadParameter, {sub});
            const uint8_t kind = d[1], start = d[2], count = d[3];
            if (n != 4 + 2 * count) return Answer(reader_status::kBadParameter, {sub, kind});
            std::vector<uint16_t> words(count);
            for (int i = 0; i < count; ++i)
                words[i] = static_cast<uint16_t>(d[4 + 2 * i] | d[5 + 2 * i] << 8);
            if (!eeprom_.Write(kind, start, words)) return Answer(reader_status::kBadParameter, {sub, kind});
            services_.Busy(config_.times.eepromWriteUs);
            FaultState& faults = services_.faults();
            if (faults.HitsRun(faults.config().loseEepromWriteAck,
                               faults.Next(FaultState::Counted::EepromWrite))) {
                faults.Fired("lose-eeprom-write-ack");
                return;
            }
            return Answer(reader_status::kAccepted, {sub, kind});
        }
        case 0x71: {
            log("EepromInit");
            if (n != 1 && n != 2) return Answer(reader_status::kBadParameter, {sub});
            if (services_.faults().config().refuseEepromInit) {
                services_.faults().Fired("refuse-eeprom-init");
                return Answer(reader_status::kRefused, {sub});
            }
            std::optional<uint8_t> scanMode;
            if (n == 2) scanMode = d[1];
            eeprom_.Initialise(FirmwareDefaults(flash_.Version().value_or("")), scanMode);
            services_.Busy(config_.times.eepromWriteUs);
            return Answer(reader_status::kAccepted, {sub});
        }
        case 0x6F:
            log("EepromFactory");
            if (n != 1) return Answer(reader_status::kBadParameter, {sub});
            eeprom_.FactoryReset();
            services_.Busy(config_.times.eepromWriteUs);
            return Answer(reader_status::kAccepted, {sub});
        default:
            log("Unknown");
            return Answer(reader_status::kUnknownCommand, {sub});
    }
}

std::string ReaderFirmware::Model() const {
    std::string m = services_.faults().config().otherModel ? std::string("M517H7   ") : config_.model;
    // Pads or cuts to exactly nine characters, so the reply length does not depend on the
    // configured name.
    m.resize(9, ' ');
    return m;
}

void ReaderFirmware::HandleRead(const std::vector<uint8_t>& frame) {
    const uint8_t n = frame[3];
    const uint8_t* d = frame.data() + 4;
    const uint8_t sub = n ? d[0] : 0;
    auto log = [&](const char* name) { services_.Frame(frame, name); };
    switch (sub) {
        case 0x90: {
            log("GetRomVersion");
            if (services_.faults().config().noRomVersion) {
                services_.faults().Fired("no-rom-version");
                return;
            }
            std::string v = flash_.Version().value_or("?????????");
            if (!services_.faults().config().reportedVersion.empty()) {
                services_.faults().Fired("reported-version");
                v = services_.faults().config().reportedVersion;
            }
            std::vector<uint8_t> data = {sub};
            data.insert(data.end(), v.begin(), v.end());
            FaultState& faults = services_.faults();
            if (faults.HitsRun(faults.config().damageVersionReply,
                               faults.Next(FaultState::Counted::Version))) {
                // Damaged after it was framed: its sum no longer adds up.
                faults.Fired("damage-version-reply");
                std::vector<uint8_t> reply = MakeReaderReply(reader_status::kAccepted, data);
                reply[6] ^= 0x01;  // the second version character
                services_.Busy(config_.times.replyUs);
                return services_.Reply(reply);
            }
            return Answer(reader_status::kAccepted, data);
        }
        case 0x93: {
            log("GetModelName");
            if (services_.faults().config().otherModel) services_.faults().Fired("other-model");
            const std::string m = Model();
            std::vector<uint8_t> data = {sub};
            data.insert(data.end(), m.begin(), m.end());
            return Answer(reader_status::kAccepted, data);
        }
        case 0x84: {
            log("PassThroughPower");
            if (n != 2) return Answer(reader_status::kBadParameter, {sub});
            const uint16_t power = transmitterOn_ ? config_.txPower : 0;
            const uint16_t ref = eeprom_.data()[kRefPowerWord - 1];
            const uint16_t reflected = static_cast<uint16_t>(power / 20);
            return Answer(reader_status::kAccepted,
                          {sub, d[1], static_cast<uint8_t>(power & 0xFF), static_cast<uint8_t>(power >> 8),
                           static_cast<uint8_t>(ref & 0xFF), static_cast<uint8_t>(ref >> 8),
                           static_cast<uint8_t>(reflected & 0xFF), static_cast<uint8_t>(reflected >> 8)});
        }
        case 0x83:
            log("EepromRead");
            if (n != 4) return Answer(reader_status::kBadParameter, {sub});
            return EepromRead(sub, d[1], d[2], d[3]);
        case 0x70:
        case 0x72:
        case 0x73:
        case 0x7C: {
            log("EepromRead");
            if (n != 3) return Answer(reader_status::kBadParameter, {sub});
            const uint8_t kind = sub == 0x70 ? 0 : sub == 0x72 ? 1 : sub == 0x73 ? 2 : 0x7C;
            return EepromRead(sub, kind, d[1], d[2]);
        }
        default:
            log("Unknown");
            return Answer(reader_status::kUnknownCommand, {sub});
    }
}

void ReaderFirmware::EepromRead(uint8_t sub, uint8_t kind, uint8_t start, uint8_t count) {
    // The reply's length byte holds 3 + 2 * count.
    if (count > 126) return Answer(reader_status::kBadParameter, {sub});
    // An empty result means the model refused the range, which is reported as a bad parameter.
    auto words = eeprom_.Read(kind, start, count);
    if (!words) return Answer(reader_status::kBadParameter, {sub});
    std::vector<uint8_t> data = {sub, start, count};
    for (uint16_t w : *words) {
        data.push_back(static_cast<uint8_t>(w & 0xFF));
        data.push_back(static_cast<uint8_t>(w >> 8));
    }
    Answer(reader_status::kAccepted, data);
}

}  // namespace vk6sim
