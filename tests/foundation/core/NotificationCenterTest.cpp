#include "CoreTestSupport.h"

#include <string>

#include "foundation/core/NotificationCenter.h"

namespace {

// The center is a process singleton: these tests use ids of their own and remove their listeners.
constexpr int32_t kIdA = 9001;
constexpr int32_t kIdB = 9002;

class LoggingListener : public NotificationListener {
public:
    LoggingListener(std::vector<std::string>* log, std::string name, int32_t postOnFirst = 0)
        : _log(log), _name(std::move(name)), _postOnFirst(postOnFirst) {}

    void onNotification(int32_t id, Notification* notification) override {
        EXPECT_EQ(notification->id(), id);
        EXPECT_EQ(notification->listener(), this);
        _log->push_back(_name + ":" + std::to_string(id));
        if (_postOnFirst && !_posted) {
            _posted = true;
            postNotification(_postOnFirst);
        }
    }

private:
    std::vector<std::string>* _log;
    std::string _name;
    int32_t _postOnFirst;
    bool _posted = false;
};

class NotificationCenterTest : public CoreTest {
protected:
    NotificationCenter* center() { return NotificationCenter::getInstance(); }
    std::vector<std::string> _log;
};

TEST_F(NotificationCenterTest, DeliversToEveryListenerInRegistrationOrder) {
    auto* first = new LoggingListener(&_log, "first");
    auto* second = new LoggingListener(&_log, "second");
    center()->addListener(first, kIdA);
    center()->addListener(second, kIdA);
    center()->addListener(first, kIdA); // twice: notified twice
    EXPECT_EQ(first->retainCount(), 3);

    postNotification(kIdA);
    postNotification(kIdA);
    postNotification(kIdB); // nobody listens
    EXPECT_EQ(_log, (std::vector<std::string>{"first:9001", "second:9001", "first:9001", "first:9001",
                                              "second:9001", "first:9001"}));
    EXPECT_EQ(center()->pendingCount(), 0);

    center()->removeListener(first);
    center()->removeListener(second);
    EXPECT_FALSE(center()->hasId(kIdA));
    EXPECT_EQ(first->retainCount(), 1);
    first->release();
    second->release();
}

TEST_F(NotificationCenterTest, PostDuringDeliveryIsDeliveredAfterTheQueuedOnesOnce) {
    auto* poster = new LoggingListener(&_log, "poster", kIdB);
    auto* other = new LoggingListener(&_log, "other");
    auto* late = new LoggingListener(&_log, "late");
    center()->addListener(poster, kIdA);
    center()->addListener(other, kIdA);
    center()->addListener(late, kIdB);

    postNotification(kIdA);
    EXPECT_EQ(_log, (std::vector<std::string>{"poster:9001", "other:9001", "late:9002"}));
    center()->deliverPending(); // nothing left over
    EXPECT_EQ(_log.size(), 3u);

    for (auto* l : {poster, other, late}) {
        center()->removeListener(l);
        l->release();
    }
}

TEST_F(NotificationCenterTest, RemoveListenerClearsEveryIdAndDropsEmptyOnes) {
    auto* both = new LoggingListener(&_log, "both");
    auto* onlyB = new LoggingListener(&_log, "onlyB");
    center()->addListener(both, kIdA);
    center()->addListener(both, kIdB);
    center()->addListener(onlyB, kIdB);
    center()->addListener(both, kIdB);
    EXPECT_EQ(both->retainCount(), 4);

    center()->removeListener(both);
    EXPECT_EQ(both->retainCount(), 1);
    EXPECT_FALSE(center()->hasId(kIdA));
    EXPECT_TRUE(center()->hasId(kIdB));
    EXPECT_EQ(center()->listenerCount(kIdB), 1);

    postNotification(kIdA);
    postNotification(kIdB);
    EXPECT_EQ(_log, std::vector<std::string>{"onlyB:9002"});

    center()->removeListener(onlyB);
    EXPECT_FALSE(center()->hasId(kIdB));
    both->release();
    onlyB->release();
}

TEST_F(NotificationCenterTest, QueuedNotificationKeepsItsListenerAlive) {
    auto* listener = new LoggingListener(&_log, "held");
    Notification* notification = new Notification(listener, kIdA);
    listener->release(); // only the notification holds it now
    notification->deliver();
    EXPECT_EQ(_log, std::vector<std::string>{"held:9001"});
    notification->release();
}

} // namespace
