// After a scan that found no reader firmware: which of the scanned ports has a module that answers only
// in its boot program (its firmware is incomplete), and what to type to write it again.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class Session;

struct BootProgramPort {
    QString shown;      // the port as the user gave it (or as the scan listed it)
    int32_t speed = 0;  // the speed its boot program answered at
};

struct ScannedPort {
    QString text;   // "COMn" as the controller opens it
    QString shown;  // as the user sees it
};

// Probes each port (nothing but the bit-rate matching's 0x00 bytes); a port that does not open is passed
// by without a message, the scan has said so already.
std::vector<BootProgramPort> FindBootProgramPorts(Session& session, const std::vector<ScannedPort>& ports);

// The lines for stderr: what was found and the re-write command (arguments as given).
QStringList BootProgramHint(const BootProgramPort& port, const QStringList& arguments);
