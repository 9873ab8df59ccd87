// Hex dumps of the log: two uppercase hex digits and a blank per byte, secret bytes shown as "**".
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// A span of a frame that carries a secret (a program-mode or ID code); never written to a log.
struct SecretSpan {
    size_t offset = 0;
    size_t length = 0;
    bool Covers(size_t index) const { return index >= offset && index - offset < length; }
};

// A value as uppercase hex digits, zero-padded to the given width ("FFFC0000", "399F", "29").
QString HexDigits(uint32_t value, int digits);

QString HexDump(const QString& prefix, const uint8_t* data, size_t count, SecretSpan secret = {});
