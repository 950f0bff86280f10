// The updater's text, path and file helpers. Handset paths use "\" (the platform takes "/" too); URLs "/".
// (In the updater's namespace: the map program has helpers of the same names with other arguments.)
#pragma once

#include <string>

namespace updater {

// UTF-8 first, then every byte but 0-9, A-Z, a-z, "/" and "." as "%" and two upper-case hex digits. The
// map program encodes its request parameters by the same rule.
std::wstring urlEncode(const std::wstring& text);

// Whole-text conversions; the result is empty when the text cannot be converted.
std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);

std::wstring parentFolder(const std::wstring& path); // before the last "\" ("" when there is none)
std::wstring fileNameOf(const std::wstring& path);   // after the last "\" ("" when there is none)
std::wstring urlFileName(const std::wstring& url);   // after the last "/" ("" when there is none)
std::wstring ownFolder();                            // the folder of the running executable

bool fileExists(const std::wstring& path); // any file or folder

// The platform's message for an error code (a short English text; "error N" for codes it does not know).
std::wstring systemErrorText(unsigned long code);

} // namespace updater
