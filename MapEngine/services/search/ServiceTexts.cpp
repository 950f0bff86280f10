/*
 * Looks up the texts shown by the map services and puts them into info-panel messages. Numbered
 * texts come from the executable's string resources, with built-in copies behind them; keyed texts
 * come from the localized table and may serve as formats for one or two arguments.
 */
#include "services/search/ServiceTexts.h"

#include "foundation/core/BasicString.h"
#include "foundation/core/LocalizedTextTable.h"
#include "map/control/InfoPanelMessage.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/win.h"

namespace {

struct OwnText {
    int32_t id;
    const wchar_t* text;
};

// The program's copies, for a process that runs without the string table (the engine's tests and tools).
const OwnText kOwnTexts[] = {
    {kTextNetworkUnavailable, L"네트워크에 연결되지 않았습니다."},
    {kTextCarRouteFailed, L"길찾기 검색을 실패 하였습니다."},
    {kTextPlaceSearchFailed, L"장소검색을 실패 하였습니다."},
    {kTextRouteHintLongPress, L"출발/도착 아이콘을 길게 누르면 이동 가능합니다."},
    {kTextTurn, L"방향전환"},
    {kTextTransitRouteFailed, L"대중교통 검색을 실패하였습니다."},
};

} // namespace

BasicString* serviceString(int32_t id) {
    wchar_t buffer[260] = L"";
    // LoadStringW returns 0 for an id it cannot find; a text longer than 259 characters is cut to
    // fit the buffer.
    if (LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(id), buffer, 260) > 0) {
        return BasicString::create(buffer);
    }
    for (const OwnText& own : kOwnTexts) {
        if (own.id == id) {
            return BasicString::create(own.text);
        }
    }
    // An id found in neither place gives an empty text, not null as serviceText() may.
    return BasicString::create(L"");
}

BasicString* serviceText(const wchar_t* key) {
    LocalizedTextTable* table = LocalizedTextTable::instance();
    table->initialize();
    return table->get(key);
}

BasicString* serviceTextWith(const wchar_t* key, BasicString* argument) {
    BasicString* format = serviceText(key);
    const wchar_t* value = argument && argument->c_str() ? argument->c_str() : L"";
    // The localized text is itself the format, so it may hold one string placeholder at most.
    // Without a text the argument stands alone: "bank" gives "bank".
    return BasicString::format(format ? format->c_str() : L"%s", value);
}

BasicString* serviceTextWith2(const wchar_t* key, BasicString* first, BasicString* second) {
    BasicString* format = serviceText(key);
    const wchar_t* a = first && first->c_str() ? first->c_str() : L"";
    const wchar_t* b = second && second->c_str() ? second->c_str() : L"";
    // The values fill the placeholders in this order; without a text, "A" and "B" give "A B".
    return BasicString::format(format ? format->c_str() : L"%s %s", a, b);
}

void showPanelMessage(BasicString* text, int32_t panelId, std::initializer_list<int32_t> dismissedBy) {
    InfoPanelMessage* message = createInfoPanelMessage(text, panelId);
    for (int32_t id : dismissedBy) {
        message->addDismissNotification(id);
    }
    message->show();
}
