// Connection commands of the settings menu, the log's "clear" and the command menu's entries without action.
// Every line they write is forced: a technician uses them with the debug display off too.
#include "app/rx_prog_app_form.h"
#include "writer/port/port_names.h"

void TRXProgAppForm::Open1Click() {
    const auto portNumber = static_cast<uint8_t>(settings_.block.portNumber);
    const int opened = controller_->OpenPortAt(portNumber, 19200);
    MainLog(QStringLiteral("Open ") + ComPortName(portNumber) +
                (opened ? QStringLiteral(" : OK") : QStringLiteral(" : NG")),
            true);
}

void TRXProgAppForm::Clsoe1Click() {
    controller_->ClosePort();
    MainLog(QStringLiteral("Clse COM Port"), true);
}

void TRXProgAppForm::Rom1Click() {
    // A failure is already in the log as the command's own timeout line.
    if (!controller_->GetRomVersion(false)) return;
    MainLog(QStringLiteral("ROM Verision : ") + ReplyText(controller_->RomVersionText()), true);
}

void TRXProgAppForm::Boot1Click() {
    const int result = controller_->SetProgramMode();
    MainLog(QStringLiteral("SetProgMode : ") + (result ? QStringLiteral(" : OK") : QStringLiteral(" : NG")),
            true);
}

void TRXProgAppForm::MnClearClick() {
    logArea_->Clear();
}

// Entries of the command menu that have no action.
void TRXProgAppForm::MnReadStsClick() {}
void TRXProgAppForm::MnVer1Click() {}
void TRXProgAppForm::MnEraseClick() {}
void TRXProgAppForm::MnClrStsClick() {}
void TRXProgAppForm::MnSetProgModeClick() {}
void TRXProgAppForm::MnSetReStartClick() {}
void TRXProgAppForm::MnCRC1Click() {}
