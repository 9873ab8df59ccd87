#include "writer/boot/boot_decoders.h"

#include <QCoreApplication>
#include <array>

#include "writer/hex_dump.h"

namespace {

// The data bytes of a reply, read with bounds: code and size before them, the checksum after.
class ReplyData {
  public:
    explicit ReplyData(std::span<const uint8_t> reply)
        : data_(reply.size() >= 3 ? reply.subspan(2, reply.size() - 3) : std::span<const uint8_t>()) {}
    bool Has(size_t count) const { return pos_ + count <= data_.size(); }
    uint8_t U8() { return data_[pos_++]; }
    uint16_t U16() {
        const uint16_t value = static_cast<uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
        pos_ += 2;
        return value;
    }
    uint32_t U32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | data_[pos_++];
        return value;
    }
    QString Chars(size_t count) {
        QString text;
        for (size_t i = 0; i < count; ++i) text += QChar(char16_t{data_[pos_++]});  // byte as character code
        return text;
    }

  private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

struct CodeText {
    uint8_t code;
    const char* text;
};

constexpr std::array<CodeText, 8> kStatusTexts = {{
    {0x11, QT_TRANSLATE_NOOP("BootDecoders", "デバイス選択待ち")},
    {0x12, QT_TRANSLATE_NOOP("BootDecoders", "クロックモード選択待ち")},
    {0x13, QT_TRANSLATE_NOOP("BootDecoders", "ビットレート選択待ち")},
    {0x1F, QT_TRANSLATE_NOOP("BootDecoders",
                             "書き込み消去ホストコマンド待ち状態への遷移待ち（ビットレート選択完了）")},
    {0x31, QT_TRANSLATE_NOOP("BootDecoders", "ユーザ領域の消去中/ユーザブート領域の消去中")},
    {0x3F, QT_TRANSLATE_NOOP("BootDecoders", "書き込み消去ホストコマンド待ち")},
    {0x4F, QT_TRANSLATE_NOOP("BootDecoders", "書き込みデータ受信待ち")},
    {0x5F, QT_TRANSLATE_NOOP("BootDecoders", "消去ブロック指定待ち")},
}};

constexpr std::array<CodeText, 17> kErrorTexts = {{
    {0x00, QT_TRANSLATE_NOOP("BootDecoders", "エラーなし")},
    {0x11, QT_TRANSLATE_NOOP("BootDecoders", "サムチェックエラー")},
    {0x21, QT_TRANSLATE_NOOP("BootDecoders", "デバイスコード不一致エラー")},
    {0x22, QT_TRANSLATE_NOOP("BootDecoders", "クロックモード不一致エラー")},
    {0x24, QT_TRANSLATE_NOOP("BootDecoders", "ビットレート選択不可エラー")},
    {0x25, QT_TRANSLATE_NOOP("BootDecoders", "入力周波数エラー")},
    {0x26, QT_TRANSLATE_NOOP("BootDecoders", "逓倍比エラー")},
    {0x27, QT_TRANSLATE_NOOP("BootDecoders", "動作周波数エラー")},
    {0x29, QT_TRANSLATE_NOOP("BootDecoders", "ブロック番号エラー")},
    {0x2A, QT_TRANSLATE_NOOP("BootDecoders", "アドレスエラー")},
    {0x2B, QT_TRANSLATE_NOOP("BootDecoders", "データ長エラー")},
    {0x51, QT_TRANSLATE_NOOP("BootDecoders", "消去エラー")},
    {0x52, QT_TRANSLATE_NOOP("BootDecoders", "未消去エラー")},
    {0x53, QT_TRANSLATE_NOOP("BootDecoders", "書き込みエラー")},
    {0x54, QT_TRANSLATE_NOOP("BootDecoders", "選択処理エラー")},
    {0x80, QT_TRANSLATE_NOOP("BootDecoders", "コマンドエラー")},
    {0xFF, QT_TRANSLATE_NOOP("BootDecoders", "ビットレート合わせ込み確認エラー")},
}};

template <size_t N>
QString Lookup(const std::array<CodeText, N>& table, uint8_t code) {
    for (const auto& entry : table)
        if (entry.code == code) return QCoreApplication::translate("BootDecoders", entry.text);
    return QStringLiteral("????");
}

}  // namespace

QString ErrorCodeLine(uint8_t code) {
    return QCoreApplication::translate("BootDecoders", "エラーコード: %1").arg(HexDigits(code, 2));
}

DetailText BootErrorName(uint8_t error) {
    for (const auto& entry : kErrorTexts)
        if (entry.code == error) return DetailText("BootDecoders", entry.text);
    return DetailText::Verbatim(QStringLiteral("????"));
}

QString BootStatusText(uint8_t status) {
    return Lookup(kStatusTexts, status);
}
QString BootErrorText(uint8_t error) {
    return Lookup(kErrorTexts, error);
}

QString FrequencyText(uint16_t hundredths) {
    const unsigned whole = hundredths / 100;
    const QString fraction = QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return (whole == 0 ? QString() : QString::number(whole)) + QLatin1Char('.') + fraction;
}

QStringList DecodeSupportedDevices(std::span<const uint8_t> reply) {
    ReplyData data(reply);
    QStringList lines;
    if (!data.Has(1)) return lines;
    const uint8_t devices = data.U8();
    lines << QCoreApplication::translate("BootDecoders", "デバイス数: %1").arg(devices);
    for (int entry = 0; entry < 2 && entry < devices; ++entry) {
        if (!data.Has(1)) break;
        const uint8_t count = data.U8();
        const size_t nameLength = count > 4 ? count - 4u : 0u;
        if (!data.Has(4 + nameLength)) break;
        lines << QCoreApplication::translate("BootDecoders", "文字数: %1").arg(count);
        lines << QCoreApplication::translate("BootDecoders", "デバイスコード: %1").arg(data.Chars(4));
        lines << QCoreApplication::translate("BootDecoders", "品名: %1").arg(data.Chars(nameLength));
    }
    return lines;
}

QStringList DecodeMultiplicationRatios(std::span<const uint8_t> reply) {
    ReplyData data(reply);
    QStringList lines;
    if (!data.Has(1)) return lines;
    const uint8_t clocks = data.U8();
    lines << QCoreApplication::translate("BootDecoders", "クロック数: %1").arg(clocks);
    for (int clock = 0; clock < clocks && data.Has(1); ++clock) {
        const uint8_t ratios = data.U8();
        lines << QCoreApplication::translate("BootDecoders", "逓倍比種類: %1").arg(ratios);
        for (int r = 0; r < ratios && data.Has(1); ++r)
            lines << QCoreApplication::translate("BootDecoders", "逓倍比: %1").arg(data.U8());
    }
    return lines;
}

QStringList DecodeOperatingFrequencies(std::span<const uint8_t> reply) {
    ReplyData data(reply);
    QStringList lines;
    if (!data.Has(1)) return lines;
    const uint8_t clocks = data.U8();
    lines << QCoreApplication::translate("BootDecoders", "クロック数: %1").arg(clocks);
    for (int clock = 0; clock < clocks && data.Has(4); ++clock) {
        lines << QCoreApplication::translate("BootDecoders", "最小周波数: %1MHz")
                     .arg(FrequencyText(data.U16()));
        lines << QCoreApplication::translate("BootDecoders", "最大周波数: %1MHz")
                     .arg(FrequencyText(data.U16()));
    }
    return lines;
}

QStringList DecodeAreas(std::span<const uint8_t> reply) {
    ReplyData data(reply);
    QStringList lines;
    if (!data.Has(1)) return lines;
    const uint8_t areas = data.U8();
    lines << QCoreApplication::translate("BootDecoders", "領域数: %1").arg(areas);
    for (int area = 1; area <= areas && data.Has(8); ++area) {
        lines << QString::number(area) + QStringLiteral("--------------------------");
        lines << QCoreApplication::translate("BootDecoders", "領域先頭アドレス: 0x%1")
                     .arg(HexDigits(data.U32(), 8));
        lines << QCoreApplication::translate("BootDecoders", "領域最終アドレス: 0x%1")
                     .arg(HexDigits(data.U32(), 8));
    }
    return lines;
}

QStringList DecodeProgrammingSize(std::span<const uint8_t> reply) {
    ReplyData data(reply);
    if (!data.Has(2)) return {};
    return {QCoreApplication::translate("BootDecoders", "書き込みサイズ: %1").arg(data.U16())};
}

QStringList DecodeDataAreaAvailability(std::span<const uint8_t> reply) {
    ReplyData data(reply);
    if (!data.Has(1)) return {};
    return {data.U8() == 0x21 ? QCoreApplication::translate("BootDecoders", "データ領域あり")
                              : QCoreApplication::translate("BootDecoders", "データ領域なし")};
}

QStringList DecodeDataAreaInfo(std::span<const uint8_t> reply) {
    ReplyData data(reply);
    QStringList lines;
    if (!data.Has(1)) return lines;
    lines << QCoreApplication::translate("BootDecoders", "領域数: %1").arg(data.U8());
    if (!data.Has(8)) return lines;
    lines << QCoreApplication::translate("BootDecoders", "データ領域先頭アドレス: 0x%1")
                 .arg(HexDigits(data.U32(), 8));
    lines << QCoreApplication::translate("BootDecoders", "データ領域最終アドレス: 0x%1")
                 .arg(HexDigits(data.U32(), 8));
    return lines;
}

QStringList DecodeBootProgramStatus(std::span<const uint8_t> reply) {
    ReplyData data(reply);
    if (!data.Has(2)) return {};
    const uint8_t status = data.U8();
    const uint8_t error = data.U8();
    return {QCoreApplication::translate("BootDecoders", "ステータス: %1").arg(BootStatusText(status)),
            QCoreApplication::translate("BootDecoders", "エラー: %1").arg(BootErrorText(error))};
}

QStringList DecodeSum(std::span<const uint8_t> reply) {
    ReplyData data(reply);
    if (!data.Has(4)) return {};
    return {QCoreApplication::translate("BootDecoders", "サムチェック: 0x%1").arg(HexDigits(data.U32(), 8))};
}

QStringList DecodeClockMode(std::span<const uint8_t> reply) {
    ReplyData data(reply);
    if (!data.Has(1)) return {};
    return {QCoreApplication::translate("BootDecoders", "クロックモード: %1").arg(data.U8())};
}

QStringList DecodeLockBitStatus(uint8_t status) {
    return {QCoreApplication::translate("BootDecoders", "ステータス: %1").arg(status),
            (status & 0x40) ? QCoreApplication::translate("BootDecoders", "アンロック状態")
                            : QCoreApplication::translate("BootDecoders", "ロック状態")};
}
