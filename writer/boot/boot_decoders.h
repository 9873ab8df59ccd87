// Decoders of the boot program's inquiry replies into log lines. Each takes the whole reply (code, size,
// data, checksum) as received and reads only its data bytes: a count that promises more entries than the
// reply holds shows the entries that are there and stops.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

#include "writer/detail_text.h"

// "エラーコード: " and the code as two uppercase hex digits: the line of an error response.
QString ErrorCodeLine(uint8_t code);
QString BootStatusText(uint8_t status);
QString BootErrorText(uint8_t error);
// The same name for a failure detail, rendered in either of its forms.
DetailText BootErrorName(uint8_t error);
// A 16-bit value in 0.01 MHz as "###.00": 1200 gives "12.00", 50 gives ".50".
QString FrequencyText(uint16_t hundredths);

QStringList DecodeSupportedDevices(std::span<const uint8_t> reply);
QStringList DecodeMultiplicationRatios(std::span<const uint8_t> reply);
QStringList DecodeOperatingFrequencies(std::span<const uint8_t> reply);
QStringList DecodeAreas(std::span<const uint8_t> reply);
QStringList DecodeProgrammingSize(std::span<const uint8_t> reply);
QStringList DecodeDataAreaAvailability(std::span<const uint8_t> reply);
QStringList DecodeDataAreaInfo(std::span<const uint8_t> reply);
QStringList DecodeBootProgramStatus(std::span<const uint8_t> reply);
QStringList DecodeSum(std::span<const uint8_t> reply);
QStringList DecodeClockMode(std::span<const uint8_t> reply);
QStringList DecodeLockBitStatus(uint8_t status);
