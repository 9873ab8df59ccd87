// How each option's value is read: each rule stores the value in the options or returns why it cannot,
// naming the option as typed. The option table picks the rule of each option.
#pragma once

#include <QString>
#include <QStringList>

#include "cli/options.h"

QString ReadPort(CliOptions& options, const QString& option, const QString& value);
QString ReadSpeed(CliOptions& options, const QString& option, const QString& value);
QString ReadImage(CliOptions& options, const QString& option, const QString& value);
QString ReadCpu(CliOptions& options, const QString& option, const QString& value);
QString ReadRomSize(CliOptions& options, const QString& option, const QString& value);
QString ReadFrequency(CliOptions& options, const QString& option, const QString& value);
QString ReadRatio1(CliOptions& options, const QString& option, const QString& value);
QString ReadRatio2(CliOptions& options, const QString& option, const QString& value);
QString ReadBitRate(CliOptions& options, const QString& option, const QString& value);
QString ReadBitRateList(CliOptions& options, const QString& option, const QString& value);
QString ReadVerify(CliOptions& options, const QString& option, const QString& value);
QString ReadResetWait(CliOptions& options, const QString& option, const QString& value);
QString ReadBackupDir(CliOptions& options, const QString& option, const QString& value);
QString ReadLogFile(CliOptions& options, const QString& option, const QString& value);
QString ReadLanguage(CliOptions& options, const QString& option, const QString& value);

// The values the shell's completion offers: every value the rule takes (the CPU kinds, ROM size labels,
// languages, verify modes), or for --bitrate "auto" and the rates it tries.
QStringList CpuChoices();
QStringList RomSizeChoices();
QStringList BitRateChoices();
QStringList VerifyModeChoices();
QStringList LanguageChoices();
