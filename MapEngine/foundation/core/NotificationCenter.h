// Integer-numbered notifications of the UI thread.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/core/BaseObject.h"

class Notification;

class NotificationListener : public BaseObject {
public:
    virtual void onNotification(int32_t id, Notification* notification) = 0;
};

class Notification : public BaseObject {
public:
    // Retains the listener.
    Notification(NotificationListener* listener, int32_t id);

    // Calls the listener's onNotification with the id and this notification.
    virtual void deliver();

    NotificationListener* listener() const { return _listener; }
    int32_t id() const { return _id; }

protected:
    ~Notification() override;

private:
    NotificationListener* _listener = nullptr;
    int32_t _id;
};

class NotificationCenter : public PolymorphicRoot {
public:
    // Created on first use, never freed.
    static NotificationCenter* getInstance();

    // Retains and appends; a listener added twice for an id is notified twice.
    void addListener(NotificationListener* listener, int32_t id);
    // Removes every occurrence under every id; ids left without listeners are dropped.
    void removeListener(NotificationListener* listener);
    // Queues one notification per listener of the id (registration order), then delivers the queue.
    void post(int32_t id);
    // Delivers the queue in order. Notifications queued during a delivery are delivered after the ones
    // already queued, each exactly once.
    void deliverPending();

    void setDebug(bool debug) { _debug = debug ? 1 : 0; }
    bool hasId(int32_t id) const { return _listeners.count(id) != 0; }
    int listenerCount(int32_t id) const;
    int pendingCount() const { return static_cast<int>(_pending.size()); }

private:
    NotificationCenter() = default;
    ~NotificationCenter() override = default;

    int32_t _debug = 0;
    std::map<int32_t, std::vector<NotificationListener*>*> _listeners;
    std::vector<Notification*> _pending;
    bool _delivering = false;
};

void postNotification(int32_t id);
