// The system's own words for a Windows error code (Windows only).
#pragma once

#include <QString>

// FormatMessage's text without its final full stop (the reason texts add their own); the number where the
// system has no text.
QString WindowsErrorText(unsigned long error);
