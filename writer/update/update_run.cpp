#include "writer/update/update_run.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <exception>

#include "writer/boot/bit_rate_choice.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/hex_dump.h"
#include "writer/port/port_names.h"
#include "writer/reader/eeprom_procedures.h"
#include "writer/timeouts.h"

namespace {

QString PowerCycleLine() {
    return QCoreApplication::translate("UpdateRun", "ソフトを終了し、R/Wの電源を入れ直してください。");
}

}  // namespace

const char* ModuleStateToken(ModuleState state) {
    switch (state) {
        case ModuleState::Unchanged:
            return "unchanged";
        case ModuleState::BootProgram:
            return "boot-program";
        case ModuleState::FlashIncomplete:
            return "flash-incomplete";
        case ModuleState::Updated:
            return "updated";
    }
    return "unchanged";
}

QString FailureReasonLine(const LinkFailure& failure) {
    return QCoreApplication::translate("UpdateRun", "原因: %1").arg(failure.detail.Translated());
}

QString FailureReasonLineOnPort(const LinkFailure& failure, const QString& port) {
    const QString detail = failure.detail.Translated();
    // A detail about the port itself (in use, will not open) names it already.
    const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(port)));
    if (detail.contains(named)) return FailureReasonLine(failure);
    return QCoreApplication::translate("UpdateRun", "原因 (%1): %2").arg(port, detail);
}

QStringList UpdateRunUi::Advice(FailureStage stage, const LinkFailure& failure) const {
    return FailureAdvice(stage, failure);
}

QString UpdateRunUi::ReasonLine(const LinkFailure& failure) const {
    return FailureReasonLine(failure);
}

QString PortInUseLine() {
    return QCoreApplication::translate("UpdateRun",
                                       "ポートは他のプログラム（別に起動したこのソフトを含む）が使用中です。"
                                       "そのプログラムを終了するか、別のポートを選んでください。");
}

QStringList PortInUseAdvice() {
    return {PortInUseLine(), QCoreApplication::translate(
                                 "UpdateRun", "再度ソフトを起動し、もう一度書き込みを行ってください。")};
}

void UpdateRunUi::OutcomeKnown(const UpdateOutcome&) {}

QStringList FailureAdvice(FailureStage stage, const LinkFailure& failure) {
    // Nothing was sent: the connection and the module are not in question, only who has the port.
    if (failure.portInUse) return PortInUseAdvice();
    switch (stage) {
        // From the erase on the flash is incomplete: the module starts in its boot program, where only a
        // re-write finds it. The advice names the check box as the port choice's re-write settings show it.
        case FailureStage::Erase:
        case FailureStage::Write:
        case FailureStage::Verify:
            return {PowerCycleLine(), QCoreApplication::translate(
                                          "UpdateRun",
                                          "再度ソフトを起動し、［再書込み設定...］の「再書き込みを行う」に"
                                          "チェックを入れてもう一度書き込みを行ってください。")};
        case FailureStage::IdCheck:
            return {PowerCycleLine(),
                    QCoreApplication::translate("UpdateRun",
                                                "再度ソフトを起動し、もう一度書き込みを行ってください。")};
        case FailureStage::None:
        case FailureStage::RomVersion:  // the window gives its connection advice here too
            break;
    }
    return {
        QCoreApplication::translate("UpdateRun", "R/Wの接続、設定を確認してください。"), PowerCycleLine(),
        QCoreApplication::translate("UpdateRun", "再度ソフトを起動し、もう一度書き込みを行ってください。")};
}
