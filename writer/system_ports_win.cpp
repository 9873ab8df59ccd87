// Serial ports on Windows: the registry key the serial drivers fill.
#include <windows.h>

#include <vector>

#include "writer/system_ports.h"

// A key that cannot be opened gives an empty list, the same as a system without ports.
QStringList SystemPortTexts() {
    QStringList texts;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM\\", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return texts;
    DWORD valueCount = 0;
    DWORD maxNameLength = 0;
    DWORD maxDataBytes = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valueCount,
                         &maxNameLength, &maxDataBytes, nullptr, nullptr) == ERROR_SUCCESS) {
        // The reported maximum leaves out the terminating null, which RegEnumValueW also writes.
        std::vector<wchar_t> name(maxNameLength + 1);
        std::vector<BYTE> data(maxDataBytes + sizeof(wchar_t));
        for (DWORD index = 0; index < valueCount; ++index) {
            // Both sizes go in as capacity and come back as actual length, so they are set anew
            // for each value.
            DWORD nameLength = static_cast<DWORD>(name.size());
            DWORD dataBytes = static_cast<DWORD>(data.size());
            DWORD type = 0;
            if (RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(),
                              &dataBytes) != ERROR_SUCCESS)
                continue;
            if (type != REG_SZ) continue;
            // The length is in bytes and may include the terminator: "COM3" stored with it is 10
            // bytes, 5 characters, and the loop below chops the null.
            QString text = QString::fromWCharArray(reinterpret_cast<const wchar_t*>(data.data()),
                                                   static_cast<int>(dataBytes / sizeof(wchar_t)));
            while (text.endsWith(QChar(0))) text.chop(1);
            texts.append(text);
        }
    }
    RegCloseKey(key);
    return texts;
}
