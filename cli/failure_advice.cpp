#include "cli/failure_advice.h"

#include <QCoreApplication>

#include "cli/recovery_command.h"

namespace {

QString PowerCycleLine() {
    return QCoreApplication::translate("FailureAdvice", "R/Wの電源を入れ直してください。");
}

}  // namespace

AdviceCommands AdviceCommandsFor(const QStringList& arguments, const QString& port) {
    return {RecoveryCommand(arguments, port), RetryCommand(arguments, port),
            QStringLiteral("vk6update-cli scan --port ") + ShellWord(port)};
}

QStringList CliFailureAdvice(FailureStage stage, const AdviceCommands& commands, const LinkFailure& failure) {
    if (failure.portInUse) {
        // Nothing was sent: neither the connection nor the module is in question, only who has the port.
        QStringList lines{QCoreApplication::translate(
            "FailureAdvice",
            "ポートは他のプログラムが使用中です。そのプログラム（別に起動したこのツールを含む）を終了するか、"
            "別のポートを指定してください。")};
        if (!commands.again.isEmpty())
            lines << QCoreApplication::translate("FailureAdvice",
                                                 "その後、もう一度書き込みを行ってください: %1")
                         .arg(commands.again);
        return lines;
    }
    switch (stage) {
        // Once the erase has begun the module may come back in its boot program, where an ordinary update
        // cannot find it; re-write mode finds it either way, on the port that was checked in this run.
        case FailureStage::Erase:
        case FailureStage::Write:
        case FailureStage::Verify:
            return {PowerCycleLine(),
                    QCoreApplication::translate("FailureAdvice", "その後、再書込みを行ってください: %1")
                        .arg(commands.rewrite)};
        case FailureStage::IdCheck:
            return {PowerCycleLine(), QCoreApplication::translate(
                                          "FailureAdvice", "その後、もう一度書き込みを行ってください: %1")
                                          .arg(commands.again)};
        case FailureStage::RomVersion:
            // Erase, write and verify went through: the new firmware only has to be seen to start.
            return {
                QCoreApplication::translate("FailureAdvice", "書き込みとベリファイは正常に終了しています。"),
                QCoreApplication::translate("FailureAdvice",
                                            "R/Wの電源を入れ直し、起動を確認してください: %1")
                    .arg(commands.scan)};
        case FailureStage::None:
            break;
    }
    if (commands.again.isEmpty())
        return {QCoreApplication::translate("FailureAdvice", "R/Wの接続、設定を確認してください。"),
                PowerCycleLine(),
                QCoreApplication::translate(
                    "FailureAdvice",
                    "その後、より低いビットレートを --bitrate に指定して書き込みを行ってください。")};
    return {QCoreApplication::translate("FailureAdvice", "R/Wの接続、設定を確認してください。"),
            PowerCycleLine(),
            QCoreApplication::translate("FailureAdvice", "その後、もう一度書き込みを行ってください: %1")
                .arg(commands.again)};
}
