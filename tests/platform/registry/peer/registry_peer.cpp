// A second program on the same handset (KIVO_HANDSET_ROOT): writes a REG_SZ value under HKEY_CURRENT_USER,
// or prints one.   kivo-registry-peer set KEY NAME TEXT | get KEY NAME
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/registry.h"
#include "platform/text.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        return 2;
    }
    std::wstring key = platform::fromUtf8(argv[2]), name = platform::fromUtf8(argv[3]);
    HKEY k = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, 0, nullptr, &k, nullptr) !=
        ERROR_SUCCESS) {
        return 1;
    }
    int rc = 1;
    if (std::strcmp(argv[1], "set") == 0 && argc == 5) {
        std::wstring text = platform::fromUtf8(argv[4]);
        rc = RegSetValueExW(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            (DWORD)(text.size() + 1) * 2) == ERROR_SUCCESS
                 ? 0
                 : 1;
    } else if (std::strcmp(argv[1], "get") == 0) {
        wchar_t buf[260];
        DWORD size = sizeof buf;
        if (RegQueryValueExW(k, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size) ==
            ERROR_SUCCESS) {
            std::printf("%s\n", platform::toUtf8(buf).c_str());
            rc = 0;
        }
    }
    RegCloseKey(k);
    return rc;
}
