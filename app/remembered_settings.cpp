#include "app/remembered_settings.h"

#include "app/last_port.h"
#include "app/line_settings.h"
#include "app/rx_prog_app_form.h"

void ApplyRememberedSettings(TRXProgAppForm& form) {
    LoadLineSettings(form.settings().main);
    form.ShowLineSettings();
    if (const auto port = RememberedPort()) form.PreselectPort(*port);
}
