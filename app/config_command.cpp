// The settings menu's "環境設定...": runs the settings dialog and applies what it says.
#include "app/config_dlg.h"
#include "app/line_settings.h"
#include "app/number_edit.h"
#include "app/rx_prog_app_form.h"

void TRXProgAppForm::MnSetConfigClick() {
    TConfigDlg dialog(this);
    dialog.ShowSettings(settings_);
    for (;;) {
        if (RunModal(dialog) != QDialog::Accepted) return;
        const auto unfit = dialog.FirstUnfitValue();
        if (!unfit) break;
        // A value the boot frame cannot carry is refused at OK: nothing is stored, and the dialog comes
        // back with the entries as typed and the field to fix selected.
        ShowMessage(FrameValueLogLine(unfit->problem), MessageKind::Plain);
        unfit->edit->setFocus();
        unfit->edit->selectAll();
    }

    SerialTargetBlock& block = settings_.block;
    MainWindowSettings& main = settings_.main;
    // The display switches take effect at once, in the window and in the controller alike.
    block.rwSpeedIndex = dialog.RwSpeedIndex();
    main.debugDisplay = dialog.DebugDisplay();
    main.transmitLog = dialog.TransmitLog();
    main.receiveLog = dialog.ReceiveLog();
    controller_->ApplyDisplaySwitches(main);

    block.inputFrequencyMHz = dialog.InputFrequency();
    block.ratio1 = dialog.Ratio1();
    block.ratio2 = dialog.Ratio2();
    block.newBitRate = dialog.NewBitRate();
    main.resetWaitMs = dialog.ResetWait();

    main.eepromRestore = dialog.EepromRestore();
    main.scanModeInit = dialog.ScanModeInit();
    main.skipIfCurrent = dialog.SkipIfCurrent();
    main.autoBitRate = dialog.AutoBitRate();
    main.auditLog = dialog.AuditLog();
    main.auditLogFile = dialog.AuditLogFile();

    block.cpuKind = dialog.CpuKind();
    block.romSizeIndex = dialog.RomSizeIndex();

    controller_->CopyBlock(block);
    controller_->SetTargetMap(block.cpuKind, block.romSizeIndex);
    // The production-line switches are the file menu's too: kept for the next start, checked there.
    RememberLineSettings(settings_);
    ShowLineSettings();
}
