// Serial ports on Windows: the registry key the serial drivers fill, one value per port that is there now
// (the key itself is missing while there is none).
#include <windows.h>

#include <algorithm>
#include <vector>

#include "writer/port/system_ports.h"

namespace {

// One value's port text, or empty when the value is no string.
QString PortText(DWORD type, const std::vector<BYTE>& data, DWORD bytes) {
    if (type != REG_SZ) return {};
    QString text = QString::fromWCharArray(reinterpret_cast<const wchar_t*>(data.data()),
                                           static_cast<qsizetype>(bytes / sizeof(wchar_t)));
    // The stored string may or may not carry its terminator.
    while (text.endsWith(QChar(0))) text.chop(1);
    return text.trimmed();
}

}  // namespace

QStringList SystemPortTexts() {
    QStringList texts;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return texts;
    DWORD maxNameLength = 0;
    DWORD maxDataBytes = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxNameLength,
                         &maxDataBytes, nullptr, nullptr) == ERROR_SUCCESS) {
        // A port that comes while the key is read may need more room: its value is read again with it.
        std::vector<wchar_t> name(maxNameLength + 1);
        std::vector<BYTE> data(maxDataBytes + sizeof(wchar_t));
        for (DWORD index = 0;;) {
            DWORD nameLength = static_cast<DWORD>(name.size());
            DWORD dataBytes = static_cast<DWORD>(data.size() - sizeof(wchar_t));
            DWORD type = 0;
            const LSTATUS status =
                RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataBytes);
            if (status == ERROR_MORE_DATA) {
                name.resize(name.size() * 2);
                data.resize(std::max<size_t>(data.size() * 2, dataBytes + sizeof(wchar_t)));
                continue;
            }
            if (status != ERROR_SUCCESS) break;  // ERROR_NO_MORE_ITEMS: every value read
            ++index;
            const QString text = PortText(type, data, dataBytes);
            if (!text.isEmpty() && !texts.contains(text)) texts.append(text);
        }
    }
    RegCloseKey(key);
    SortNaturally(&texts);
    return texts;
}
