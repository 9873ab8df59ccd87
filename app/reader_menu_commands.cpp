// Settings-menu commands on the R/W's own protocol: the COM port setting and the EEPROM maintenance items.
// They expect the port open at the R/W's speed, as the startup connection leaves it.
#include "app/rx_prog_app_form.h"
#include "ports/port_set_dlg.h"
#include "writer/reader/eeprom_procedures.h"

namespace {
MainLogFn MainLogOf(TRXProgAppForm* form) {
    return [form](const QString& text, bool force) { form->MainLog(text, force); };
}
}  // namespace

void TRXProgAppForm::MnSetCOMPortClick() {
    if (!controller_) return;
    RunPortSetDialog(this, *controller_, settings_, MainLogOf(this),
                     [this](QDialog& dialog) { return RunModal(dialog); });
}

void TRXProgAppForm::MnInitClick() {
    if (controller_) RunEepromInitCommand(*controller_, MainLogOf(this));
}

void TRXProgAppForm::MngetInitDataClick() {
    if (controller_) RunFactoryDataReadCommand(*controller_, MainLogOf(this));
}

void TRXProgAppForm::mnSetFactInitClick() {
    if (controller_) RunRestoreEepromCommand(*controller_, MainLogOf(this), eeprom::DefaultBackupDirectory());
}

void TRXProgAppForm::MnGetPowerClick() {
    if (controller_) RunGetPowerCommand(*controller_, MainLogOf(this));
}
