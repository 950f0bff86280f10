// Fetching and binding the update description.
#include "updater/description/UpdateInfoReader.h"

#include <cstring>

#include "foundation/net/HttpClient.h"
#include "host/HostSettings.h"
#include "platform/inet.h"
#include "platform/text.h"
#include "updater/description/SaxParse.h"
#include "updater/system/Handset.h"
#include "updater/system/Text.h"
#include "updater/system/Trace.h"
#include "updater/system/Versions.h"

namespace {

BoundRecord* makeResult() {
    return new UpdateResult;
}
BoundRecord* makeItem() {
    return new UpdateItem;
}

// Each macro makes a function that finds one member in a record. The kind is checked before the
// cast, so a record of the other kind gives null instead of a wrong address. The void pointer
// loses the member's type, so the type and size in the table row must agree with the member.
#define KIVO_RESULT_FIELD(member)                                                                            \
    [](BoundRecord* r) -> void* {                                                                            \
        return r->kind() == BoundRecord::Kind::Result ? &static_cast<UpdateResult*>(r)->member : nullptr;    \
    }
#define KIVO_ITEM_FIELD(member)                                                                              \
    [](BoundRecord* r) -> void* {                                                                            \
        return r->kind() == BoundRecord::Kind::Item ? &static_cast<UpdateItem*>(r)->member : nullptr;        \
    }

const XmlAttributeDesc kItemAttributes[] = {
    {L"type", kXmlText, sizeof(std::wstring), KIVO_ITEM_FIELD(type)},
};

using K = BoundRecord::Kind;
// The kind column names the record that holds the field, not the one an element creates: "item"
// stands under Result because the list is there, while its factory makes an UpdateItem. Only the
// two record rows have a factory. A new element needs its row here and a matching
// kUpdateInfoBindingRows; a count set too high would leave zeroed rows at the end.
const XmlElementDesc kTable[kUpdateInfoBindingRows] = {
    {L"result", kXmlRecord, kXmlRoleRoot, sizeof(UpdateResult), K::Result, nullptr, nullptr, 0, makeResult},
    {L"code", kXmlInteger, kXmlRoleField, sizeof(int32_t), K::Result, KIVO_RESULT_FIELD(code), nullptr, 0,
     nullptr},
    {L"status", kXmlText, kXmlRoleField, sizeof(std::wstring), K::Result, KIVO_RESULT_FIELD(status), nullptr,
     0, nullptr},
    {L"description", kXmlText, kXmlRoleField, sizeof(std::wstring), K::Result, KIVO_RESULT_FIELD(description),
     nullptr, 0, nullptr},
    {L"item", kXmlRecord, kXmlRoleList, sizeof(UpdateItem), K::Result, KIVO_RESULT_FIELD(items),
     kItemAttributes, 1, makeItem},
    {L"newVersion", kXmlText, kXmlRoleField, sizeof(std::wstring), K::Item, KIVO_ITEM_FIELD(newVersion),
     nullptr, 0, nullptr},
    {L"criticalVersion", kXmlText, kXmlRoleField, sizeof(std::wstring), K::Item,
     KIVO_ITEM_FIELD(criticalVersion), nullptr, 0, nullptr},
    {L"localFileName", kXmlText, kXmlRoleField, sizeof(std::wstring), K::Item, KIVO_ITEM_FIELD(localFileName),
     nullptr, 0, nullptr},
    {L"fileUrl", kXmlText, kXmlRoleField, sizeof(std::wstring), K::Item, KIVO_ITEM_FIELD(fileUrl), nullptr, 0,
     nullptr},
    {L"fileSize", kXmlInteger, kXmlRoleField, sizeof(int32_t), K::Item, KIVO_ITEM_FIELD(fileSize), nullptr, 0,
     nullptr},
    {L"hashcode", kXmlText, kXmlRoleField, sizeof(std::wstring), K::Item, KIVO_ITEM_FIELD(hashcode), nullptr,
     0, nullptr},
    {L"specialPath", kXmlText, kXmlRoleField, sizeof(std::wstring), K::Item, KIVO_ITEM_FIELD(specialPath),
     nullptr, 0, nullptr},
    {L"targetPath", kXmlText, kXmlRoleField, sizeof(std::wstring), K::Item, KIVO_ITEM_FIELD(targetPath),
     nullptr, 0, nullptr},
};

// The updater's additions to the HTTP client: its send sets no time-outs of its own (the session's
// apply), and the body is read whole in 8192-byte reads, each cut at its first NUL byte.
std::string readAll(HINTERNET request, DWORD limit) {
    std::string text;
    std::vector<char> buffer(8193);
    for (;;) {
        DWORD got = 0;
        // A limit of 0 means no limit. With 10000, the first full read takes 8192 and the next
        // asks for at most 1808, so the subtraction below cannot wrap past zero.
        DWORD want = 8192;
        if (limit > 0 && want > limit) {
            want = limit;
        }
        if (!InternetReadFile(request, buffer.data(), want, &got) || got == 0) {
            break;
        }
        // The length is bounded by got, so bytes left in the buffer by an earlier, longer read are
        // not picked up. The limit still counts what was received, including bytes dropped after a
        // NUL.
        text.append(buffer.data(), strnlen(buffer.data(), got));
        if (limit > 0) {
            limit -= got;
            if (limit == 0) {
                break;
            }
        }
    }
    return text;
}

} // namespace

const XmlElementDesc* updateInfoBindingTable() {
    return kTable;
}

UpdateInfoReader::UpdateInfoReader() = default;

// The result is reference counted and only this reader's hold on it is given up; the binding
// belongs to the reader alone.
UpdateInfoReader::~UpdateInfoReader() {
    if (_result) {
        _result->release();
    }
    delete _binding;
}

ULONG UpdateInfoReader::AddRef() {
    return ++_count;
}

ULONG UpdateInfoReader::Release() {
    ULONG count = --_count;
    if (count == 0) {
        delete this;
    }
    return count;
}

// text is changed only on success. An empty body counts as a failure, like a request that could
// not be sent.
HRESULT UpdateInfoReader::fetch(const std::wstring& url, std::wstring& text) {
    HttpClient client;
    HRESULT hr = E_FAIL;
    if (client.open(L"GET", url.c_str(), INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE) &&
        HttpSendRequestW(client.requestHandle(), nullptr, 0, nullptr, 0)) {
        // The handset's default code page is UTF-8 here, as the documents are.
        std::string body = readAll(client.requestHandle(), kMaxBodyBytes);
        if (!body.empty()) {
            text = platform::fromUtf8(body);
            hr = S_OK;
        }
    }
    client.closeRequest();
    return hr;
}

// The binding exists only once parse has run; without one, the document events do nothing and
// still answer S_OK.
HRESULT UpdateInfoReader::startDocument() {
    if (_binding) {
        _binding->reset();
    }
    return S_OK;
}

HRESULT UpdateInfoReader::endDocument() {
    if (_binding) {
        // The root taken here is the reader's to release. It replaces the earlier result only if
        // it is a Result record; any other root is released and the earlier result stays.
        BoundRecord* root = _binding->takeRoot();
        if (root && root->kind() == BoundRecord::Kind::Result) {
            if (_result) {
                _result->release();
            }
            _result = static_cast<UpdateResult*>(root);
        } else if (root) {
            root->release();
        }
    }
    return S_OK;
}

HRESULT UpdateInfoReader::startElement(const std::wstring& localName,
                                       const std::vector<std::pair<std::wstring, std::wstring>>& attributes) {
    if (_binding) {
        _binding->startElement(localName, attributes);
    }
    return S_OK;
}

HRESULT UpdateInfoReader::endElement(const std::wstring& localName) {
    if (_binding) {
        _binding->endElement(localName);
    }
    return S_OK;
}

HRESULT UpdateInfoReader::characters(const std::wstring& text) {
    if (_binding) {
        _binding->characters(text);
    }
    return S_OK;
}

// The three message handlers only trace. Whether the document is accepted is decided by the value
// parseWithSax returns.
HRESULT UpdateInfoReader::error(const std::wstring& message) {
    updater::tracef(L"error : %s\n", message.c_str());
    return S_OK;
}

HRESULT UpdateInfoReader::fatalError(const std::wstring& message) {
    updater::tracef(L"fatalError : %s\n", message.c_str());
    return S_OK;
}

HRESULT UpdateInfoReader::ignorableWarning(const std::wstring& message) {
    updater::tracef(L"ignorableWarning : %s\n", message.c_str());
    return S_OK;
}

// Every parse starts with a fresh binding, which stays until the next parse or the destructor. The
// earlier result is not cleared here, so after a failed parse result() may still give the old one:
// callers must check the return value.
HRESULT UpdateInfoReader::parse(const std::wstring& text, const XmlElementDesc* table, int rowCount) {
    delete _binding;
    _binding = new XmlBindingReader;
    _binding->setTable(table, rowCount);
    // Converted to UTF-8 because parseWithSax ignores the encoding the document declares.
    return parseWithSax(*this, updater::toUtf8(text));
}

// The table is built on the first call and kept for the life of the process, so a later change of
// the host setting has no effect. The description's address and the host check on downloads both
// use the first entry, which ties the offered files to the host that described them.
UpdateHost* updateHosts() {
    static UpdateHost* table = [] {
        const std::wstring host = hosts::hostSetting(hosts::Host::Update);
        return new UpdateHost[2]{{host, host}, {host, host}};
    }();
    return table;
}

void buildUpdateInfoUrl(std::wstring& url) {
    std::wstring model, platform, installed;
    updater::deviceModelName(model);
    updater::platformString(platform);
    // Only the version text is used here, not the number returned.
    updater::fileVersionNumber(updater::ownFolder() + L"\\Kivo Maps.exe", installed);
    // The values are encoded because a model name such as "A&B" would otherwise end its parameter
    // at the "&" and start another.
    url = L"http://" + updateHosts()[0].name + L"/mm/wm/system/updateInfo.xml?lang=ko&platform=" +
          updater::urlEncode(platform) + L"&deviceModelName=" + updater::urlEncode(model) +
          L"&installedVersion=" + updater::urlEncode(installed);
}
