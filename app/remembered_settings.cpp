/*
 * Restores the line settings, then preselects a port only if a usable one was stored.
 */
#include "app/remembered_settings.h"

#include "app/last_port.h"
#include "app/rx_prog_app_form.h"

void ApplyRememberedSettings(TRXProgAppForm& form) {
    form.RestoreLineSettings();
    if (const auto port = RememberedPort()) form.PreselectPort(*port);
}
