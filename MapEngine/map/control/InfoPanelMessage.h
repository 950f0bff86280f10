// What an info panel shows: a text or a content object, the panel it goes to, an optional display time
// and the notifications that dismiss it. At most one message is shown per panel; a new one replaces it.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/core/NotificationCenter.h"
#include "foundation/core/Timer.h"
#include "map/mode/MapMode.h"

class BasicString;
class InfoPanel;
class InfoPanelContent;

// Notifications that dismiss messages (besides the map mode's change).
constexpr int32_t kNotificationPanoramaLayerOff = 52;
// Panel ids 0..15: 1 is the top panel, every other id the bottom one.
constexpr int32_t kInfoPanelIdCount = 16;
constexpr int32_t kInfoPanelTop = 1;
constexpr int32_t kInfoPanelBottom = 2;

class InfoPanelMessage : public NotificationListener, public TimerListener {
public:
    static InfoPanelMessage* create(BasicString* text, int32_t panelId);                    // autoreleased
    static InfoPanelMessage* createWithContent(InfoPanelContent* content, int32_t panelId); // autoreleased

    void setDuration(double seconds) { _displayTime = seconds; }
    // Once per id.
    void addDismissNotification(int32_t id);
    bool isDismissedBy(int32_t id) const;

    // Replaces the message shown on the panel, shows the panel and starts the display time.
    virtual void show();
    // Only while this is the panel's shown message.
    void hide();
    // Stops listening to notifications and the timer.
    virtual void invalidate();

    void onNotification(int32_t id, Notification* notification) override;
    void onTimer(Timer* timer) override;

    BasicString* text() const { return _text; }
    InfoPanelContent* content() const { return _content; }
    int32_t panelId() const { return _panelId; }
    double displayTime() const { return _displayTime; }
    bool isListening() const { return _listening != 0; }

    // The message shown under a panel id, or null.
    static InfoPanelMessage* shownMessage(int32_t panelId);
    // Hides every shown message without animation (tests).
    static void clearShownForTest();

protected:
    InfoPanelMessage() = default;
    ~InfoPanelMessage() override;

private:
    BaseObject* _contentObject() const;

    InfoPanelContent* _content = nullptr;
    BasicString* _text = nullptr;
    double _displayTime = 0;
    std::vector<int32_t> _dismissIds;
    int32_t _panelId = 1;
    uint8_t _listening = 1;
    Timer* _timer = nullptr;
};

// The core view holder's panel group: its first panel for id 1, its second otherwise; null without a group.
InfoPanel* infoPanelForId(int32_t panelId);

// Presets, each dismissed when the map mode changes (10).
InfoPanelMessage* createInfoPanelMessage(BasicString* text, int32_t panelId);
InfoPanelMessage* createTimedInfoPanelMessage(BasicString* text, double seconds, int32_t panelId);
InfoPanelMessage* createInfoPanelMessageWithOption30(BasicString* text, int32_t panelId);
InfoPanelMessage* createInfoPanelMessageWithOption42(BasicString* text, int32_t panelId);
InfoPanelMessage* createInfoPanelMessageWithOption52(BasicString* text, int32_t panelId);
