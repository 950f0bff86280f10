// The handset's state for the running updater: its registry values through the platform's registry (the
// state keys the handset's drivers keep up to date); everything else as the default services have it.
#pragma once

#include "updater/system/Handset.h"

namespace updater {

class RegistryHandsetServices : public DefaultHandsetServices {
public:
    DWORD readDword(Hive hive, const std::wstring& key, const std::wstring& name) override;
    std::wstring readString(Hive hive, const std::wstring& key, const std::wstring& name) override;
    void writeDword(Hive hive, const std::wstring& key, const std::wstring& name, DWORD value) override;
};

} // namespace updater
