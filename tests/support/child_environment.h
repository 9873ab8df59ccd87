// The environment a test hands to vk6update-cli or vk6sim: the build's default codes and language (nothing
// of the shell the test runs in leaks into a run), the test's COM directory and a UTF-8 locale. The test
// process's own lock directory (private_lock_dir.h) passes on as it is: the children's locks meet the
// process's.
#pragma once

#include <QProcessEnvironment>
#include <QString>

inline QProcessEnvironment CleanChildEnvironment(const QString& comDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"VK6_PROGRAM_MODE_CODE", "VK6_PRIMARY_ID_CODE", "VK6_ALTERNATE_ID_CODE",
                             "VK6_DIAGNOSTIC_ID_CODE", "VK6_KEYS_FILE", "VK6_LANG"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("VK6_COM_DIR"), comDir);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}
