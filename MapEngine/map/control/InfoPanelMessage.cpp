#include "map/control/InfoPanelMessage.h"

#include <algorithm>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "map/control/GroupLayerControl.h"
#include "map/control/InfoPanel.h"
#include "map/overlay/MapCoreViewHolder.h"

namespace {

InfoPanelMessage* gShown[kInfoPanelIdCount] = {};

bool validPanelId(int32_t id) {
    return id >= 0 && id < kInfoPanelIdCount;
}

// Ids that address the same strip share it: id 1 the top, all others the bottom.
bool samePanel(int32_t a, int32_t b) {
    return (a == kInfoPanelTop) == (b == kInfoPanelTop);
}

const wchar_t* textOf(BasicString* text) {
    return text && !text->isNull() ? text->c_str() : L"";
}

// Holds a message for the length of an operation that may drop the last other reference to it.
class Keep {
public:
    explicit Keep(BaseObject* object) : _object(object) { _object->retain(); }
    ~Keep() { _object->release(); }
    Keep(const Keep&) = delete;
    Keep& operator=(const Keep&) = delete;

private:
    BaseObject* _object;
};

} // namespace

InfoPanel* infoPanelForId(int32_t panelId) {
    GroupLayerControl* group =
        dynamic_cast<GroupLayerControl*>(MapCoreViewHolder::instance()->infoPanelGroup());
    if (!group) {
        return nullptr;
    }
    return dynamic_cast<InfoPanel*>(group->childAt(panelId == kInfoPanelTop ? 0 : 1));
}

InfoPanelMessage* InfoPanelMessage::create(BasicString* text, int32_t panelId) {
    InfoPanelMessage* message = new InfoPanelMessage();
    setRetained(message->_text, text);
    message->_panelId = panelId;
    autorelease(message);
    return message;
}

InfoPanelMessage* InfoPanelMessage::createWithContent(InfoPanelContent* content, int32_t panelId) {
    InfoPanelMessage* message = new InfoPanelMessage();
    setRetained(message->_content, content);
    message->_panelId = panelId;
    autorelease(message);
    return message;
}

InfoPanelMessage::~InfoPanelMessage() {
    if (_timer) {
        _timer->stop();
    }
    releaseAndClear(_timer);
    releaseAndClear(_content);
    releaseAndClear(_text);
}

void InfoPanelMessage::addDismissNotification(int32_t id) {
    if (!isDismissedBy(id)) {
        _dismissIds.push_back(id);
    }
}

bool InfoPanelMessage::isDismissedBy(int32_t id) const {
    return std::find(_dismissIds.begin(), _dismissIds.end(), id) != _dismissIds.end();
}

InfoPanelMessage* InfoPanelMessage::shownMessage(int32_t panelId) {
    return validPanelId(panelId) ? gShown[panelId] : nullptr;
}

void InfoPanelMessage::show() {
    if (!validPanelId(_panelId)) {
        logError(L"info panel id (%d) is out of range : cannot display message '%s'", _panelId,
                 textOf(_text));
        return;
    }
    Keep keep(this);
    // Shown again after it stopped listening: listen afresh, once per id.
    NotificationCenter* center = NotificationCenter::getInstance();
    center->removeListener(this);
    for (int32_t id : _dismissIds) {
        center->addListener(this, id);
    }
    _listening = 1;

    // The strip shows one message: whatever another id put on the same strip goes as well.
    for (int32_t id = 0; id < kInfoPanelIdCount; ++id) {
        InfoPanelMessage* previous = gShown[id];
        if (!previous || previous == this || !samePanel(id, _panelId)) {
            continue;
        }
        gShown[id] = nullptr;
        previous->invalidate();
        previous->release();
    }
    if (gShown[_panelId] != this) {
        retain();
        gShown[_panelId] = this;
    }

    InfoPanel* panel = infoPanelForId(_panelId);
    if (!panel) {
        logError(L"info panel (%d) is NULL : cannot display message '%s'", _panelId, textOf(_text));
        return;
    }
    panel->setText(_text);
    panel->setContent(_content);
    panel->setNeedsLayout();
    panel->setVisibleAnimated(true, true, false);
    logDebug(L"Info: InfoPanelMessage: Message: %s", textOf(_text));

    if (_displayTime > 0) {
        if (_timer) {
            _timer->stop();
        }
        Timer* timer = new Timer();
        timer->setListener(this);
        timer->setInterval(_displayTime);
        timer->start();
        setRetained(_timer, timer);
        timer->release();
    }
}

void InfoPanelMessage::hide() {
    if (!validPanelId(_panelId) || gShown[_panelId] != this) {
        return;
    }
    Keep keep(this);
    invalidate();
    if (InfoPanel* panel = infoPanelForId(_panelId)) {
        panel->setVisibleAnimated(false, true, false);
    } else {
        logError(L"info panel (%d) is NULL : cannot hide message '%s'", _panelId, textOf(_text));
    }
    gShown[_panelId] = nullptr;
    release();
}

void InfoPanelMessage::invalidate() {
    if (!_listening) {
        return;
    }
    logDebug(L"Info: InfoPanelMessage: Invalidate(%s)", textOf(_text));
    NotificationCenter::getInstance()->removeListener(this);
    _listening = 0;
    if (_timer) {
        _timer->stop();
    }
    releaseAndClear(_timer);
}

void InfoPanelMessage::onNotification(int32_t id, Notification* notification) {
    if (isDismissedBy(id)) {
        hide();
    }
}

void InfoPanelMessage::onTimer(Timer* timer) {
    if (_displayTime > 0 && timer == _timer) {
        hide();
    }
}

void InfoPanelMessage::clearShownForTest() {
    for (InfoPanelMessage*& shown : gShown) {
        InfoPanelMessage* m = shown;
        shown = nullptr;
        if (m) {
            m->invalidate();
            m->release();
        }
    }
}

namespace {
InfoPanelMessage* preset(BasicString* text, int32_t panelId, int32_t extraId) {
    InfoPanelMessage* message = InfoPanelMessage::create(text, panelId);
    message->addDismissNotification(kNotificationMapModeChanged);
    if (extraId) {
        message->addDismissNotification(extraId);
    }
    return message;
}
} // namespace

InfoPanelMessage* createInfoPanelMessage(BasicString* text, int32_t panelId) {
    return preset(text, panelId, 0);
}

InfoPanelMessage* createTimedInfoPanelMessage(BasicString* text, double seconds, int32_t panelId) {
    InfoPanelMessage* message = preset(text, panelId, 0);
    message->setDuration(seconds);
    return message;
}

InfoPanelMessage* createInfoPanelMessageWithOption30(BasicString* text, int32_t panelId) {
    return preset(text, panelId, 30);
}

InfoPanelMessage* createInfoPanelMessageWithOption42(BasicString* text, int32_t panelId) {
    return preset(text, panelId, 42);
}

InfoPanelMessage* createInfoPanelMessageWithOption52(BasicString* text, int32_t panelId) {
    return preset(text, panelId, kNotificationPanoramaLayerOff);
}
