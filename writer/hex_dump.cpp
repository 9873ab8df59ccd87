/*
 * Formats values and byte buffers as uppercase hex text, masking the bytes a SecretSpan covers.
 */
#include "writer/hex_dump.h"

QString HexDigits(uint32_t value, int digits) {
    // The width is a minimum: 0x1FF with two digits gives 1FF, not FF.
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString HexDump(const QString& prefix, const uint8_t* data, size_t count, SecretSpan secret) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QString line = prefix;
    line.reserve(prefix.size() + static_cast<qsizetype>(count) * 3);
    for (size_t i = 0; i < count; ++i) {
        if (secret.Covers(i)) {
            // As wide as a shown byte, so later columns keep their place.
            line += QLatin1String("** ");
        } else {
            line += QLatin1Char(kDigits[data[i] >> 4]);
            line += QLatin1Char(kDigits[data[i] & 0x0F]);
            line += QLatin1Char(' ');
        }
    }
    return line;
}
