// What the updater leaves in the map program's registry key after a check: the offered version of the
// map program and where the updater runs from, which the map program's settings and about windows show
// and its exit starts.
#pragma once

#include <string>

#include "updater/core/AutoUpdater.h"

namespace updater {

// HKEY_CURRENT_USER "Software\Kivo\Kivo Maps", shared with the map program.
constexpr const wchar_t* kMapProgramKey = L"Software\\Kivo\\Kivo Maps";

// When the last check offered "Kivo Maps.exe": "updater.app.version" = its newVersion and
// "updater.app.installedPath" = the running updater's full path. false when nothing was written.
bool storeVersions(AutoUpdater& core);

// A text value of that key; false when it is missing (tests and the map program's side).
bool readMapProgramValue(const wchar_t* name, std::wstring& text);
// A text value of any key; false when it is missing or not text.
bool readRegistryText(HKEY root, const wchar_t* key, const wchar_t* name, std::wstring& text);

} // namespace updater
