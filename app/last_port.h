// The COM port the R/W last answered on, remembered so that the next start preselects it instead of COM1.
#pragma once

#include <optional>

// The remembered port number (1-255), or none when nothing usable was stored.
std::optional<int> RememberedPort();
void RememberPort(int portNumber);
