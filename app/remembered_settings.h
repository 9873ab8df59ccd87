// What the window remembers between starts (the production-line switches, the last port the R/W answered
// on), put into a new window before it is shown.
#pragma once

class TRXProgAppForm;

void ApplyRememberedSettings(TRXProgAppForm& form);
