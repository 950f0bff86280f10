// The update description: its request URL, the fetch of the document and its binding into an
// UpdateResult through libxml2's SAX2 parser. The reader is reference counted (a count of 1 at birth):
// the update core holds it from one check to the next.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "updater/description/XmlBinding.h"

// The binding table of the description: 13 element rows.
constexpr int kUpdateInfoBindingRows = 13;
const XmlElementDesc* updateInfoBindingTable();

class UpdateInfoReader {
public:
    UpdateInfoReader();
    UpdateInfoReader(const UpdateInfoReader&) = delete;
    UpdateInfoReader& operator=(const UpdateInfoReader&) = delete;

    ULONG AddRef();
    ULONG Release(); // deletes the reader at 0

    // GET without cache; S_OK with the body as text, E_FAIL when the request fails or the body is empty.
    // The status is not looked at (the parse decides), and a body beyond kMaxBodyBytes is cut, so the
    // parse of an endless answer fails rather than the memory running out.
    static constexpr DWORD kMaxBodyBytes = 1024 * 1024;
    HRESULT fetch(const std::wstring& url, std::wstring& text);
    // Binds the text with the table; negative on failure (the document is not well formed, or declares a
    // document type: entities and outside references are never followed).
    HRESULT parse(const std::wstring& text, const XmlElementDesc* table, int rowCount);
    // The bound result, or null before a document has ended.
    UpdateResult* result() const { return _result; }

    // The content handler's events.
    HRESULT startDocument();
    HRESULT endDocument();
    HRESULT startElement(const std::wstring& localName,
                         const std::vector<std::pair<std::wstring, std::wstring>>& attributes);
    HRESULT endElement(const std::wstring& localName);
    HRESULT characters(const std::wstring& text);
    // The error handler's: each writes its trace line.
    HRESULT error(const std::wstring& message);
    HRESULT fatalError(const std::wstring& message);
    HRESULT ignorableWarning(const std::wstring& message);

private:
    ~UpdateInfoReader();

    ULONG _count = 1;
    XmlBindingReader* _binding = nullptr;
    UpdateResult* _result = nullptr;
};

// The update host table (host and optional port and path prefix, "127.0.0.1:8631/update"); the first
// entry is used. Both come from the host rule (host/HostSettings.h) when first asked for.
struct UpdateHost {
    std::wstring name;
    std::wstring address;
};
UpdateHost* updateHosts(); // two entries

// "http://" + the first update host + "/mm/wm/system/updateInfo.xml?lang=ko&platform=P&deviceModelName=D
// &installedVersion=V" with the handset's platform text, OEM text and the version of "Kivo Maps.exe" in
// the updater's folder, each URL-encoded. No length limit.
void buildUpdateInfoUrl(std::wstring& url);
