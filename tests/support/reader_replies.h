// Replies of the R/W's own protocol as its firmware sends them: STX 00 status length data ETX sum CR.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "writer/reader/reader_frame.h"

inline QByteArray ReaderReply(uint8_t status, const QByteArray& data) {
    QByteArray reply;
    reply.append(char(0x02));
    reply.append(char(0x00));
    reply.append(char(status));
    reply.append(char(data.size()));
    reply.append(data);
    reply.append(char(0x03));
    const std::vector<uint8_t> bytes(reply.begin(), reply.end());
    reply.append(char(FrameSum(bytes)));
    reply.append(char(0x0D));
    return reply;
}

inline QByteArray Accepted(const QByteArray& data = {}) {
    return ReaderReply(0x30, data);
}

inline std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (const int v : values) bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}
