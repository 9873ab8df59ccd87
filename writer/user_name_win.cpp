#include "writer/audit_log.h"

// The account the process runs as, as the session names it.
QString CurrentUserName() {
    return qEnvironmentVariable("USERNAME");
}
