#include "cli/failure_advice.h"

#include "cli/recovery_command.h"

namespace {

const QString kPowerCycle = QStringLiteral("R/Wの電源を入れ直してください。");

}  // namespace

AdviceCommands AdviceCommandsFor(const QStringList& arguments, const QString& port) {
    return {RecoveryCommand(arguments, port), RetryCommand(arguments, port),
            QStringLiteral("vk6update-cli scan --port ") + ShellWord(port)};
}

QStringList CliFailureAdvice(FailureStage stage, const AdviceCommands& commands) {
    switch (stage) {
        // Once the erase has begun the module may come back in its boot program, where an ordinary update
        // cannot find it; re-write mode finds it either way, on the port that was checked in this run.
        case FailureStage::Erase:
        case FailureStage::Write:
        case FailureStage::Verify:
            return {kPowerCycle, QStringLiteral("その後、再書込みを行ってください: ") + commands.rewrite};
        case FailureStage::IdCheck:
            return {kPowerCycle,
                    QStringLiteral("その後、もう一度書き込みを行ってください: ") + commands.again};
        case FailureStage::RomVersion:
            // Erase, write and verify went through: the new firmware only has to be seen to start.
            return {QStringLiteral("書き込みとベリファイは正常に終了しています。"),
                    QStringLiteral("R/Wの電源を入れ直し、起動を確認してください: ") + commands.scan};
        case FailureStage::None:
            break;
    }
    return {QStringLiteral("R/Wの接続、設定を確認してください。"), kPowerCycle,
            QStringLiteral("その後、もう一度書き込みを行ってください: ") + commands.again};
}
