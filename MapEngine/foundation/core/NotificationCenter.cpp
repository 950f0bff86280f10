#include "foundation/core/NotificationCenter.h"

#include "foundation/core/Log.h"

Notification::Notification(NotificationListener* listener, int32_t id) : _id(id) {
    setRetained(_listener, listener);
}

Notification::~Notification() {
    releaseAndClear(_listener);
}

void Notification::deliver() {
    if (_listener) {
        _listener->onNotification(_id, this);
    }
}

NotificationCenter* NotificationCenter::getInstance() {
    // Never destroyed: it lives as long as the process.
    static NotificationCenter* const instance = new NotificationCenter();
    return instance;
}

void NotificationCenter::addListener(NotificationListener* listener, int32_t id) {
    std::vector<NotificationListener*>*& listeners = _listeners[id];
    if (!listeners) {
        listeners = new std::vector<NotificationListener*>();
    }
    if (listener) {
        listener->retain();
    }
    listeners->push_back(listener);
    if (_debug) {
        logDebug(L"addListener id=%d listener=%d", id, addressNumber(listener));
    }
}

void NotificationCenter::removeListener(NotificationListener* listener) {
    for (auto it = _listeners.begin(); it != _listeners.end();) {
        std::vector<NotificationListener*>* listeners = it->second;
        if (!listeners) {
            ++it;
            continue;
        }
        for (size_t i = 0; i < listeners->size();) {
            if ((*listeners)[i] == listener) {
                listeners->erase(listeners->begin() + static_cast<std::ptrdiff_t>(i));
                if (listener) {
                    listener->release();
                }
            } else {
                ++i;
            }
        }
        if (listeners->empty()) {
            delete listeners;
            it = _listeners.erase(it);
        } else {
            ++it;
        }
    }
}

void NotificationCenter::post(int32_t id) {
    auto found = _listeners.find(id);
    if (found != _listeners.end() && found->second) {
        for (NotificationListener* listener : *found->second) {
            if (listener) {
                _pending.push_back(new Notification(listener, id));
            }
        }
    }
    deliverPending();
}

void NotificationCenter::deliverPending() {
    // A post made by a listener during delivery only queues: the running walk delivers it after the
    // notifications already queued, once.
    if (_delivering) {
        return;
    }
    _delivering = true;
    for (size_t i = 0; i < _pending.size(); ++i) {
        Notification* notification = _pending[i];
        notification->deliver();
        notification->release();
    }
    _pending.clear();
    _delivering = false;
}

int NotificationCenter::listenerCount(int32_t id) const {
    auto found = _listeners.find(id);
    return found != _listeners.end() && found->second ? static_cast<int>(found->second->size()) : 0;
}

void postNotification(int32_t id) {
    NotificationCenter::getInstance()->post(id);
}
