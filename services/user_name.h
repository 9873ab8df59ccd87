// Who runs the tool, for the audit trail (user_name_posix.cpp, user_name_win.cpp).
#pragma once

#include <QString>

// The login name of the account the process runs as, from the system rather than the environment; where
// the system gives none, a text that says so instead of an empty name.
QString CurrentUserName();
