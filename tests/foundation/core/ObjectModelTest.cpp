#include "CoreTestSupport.h"

#include <cstdio>
#include <thread>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/SmallBlocks.h"
#include "foundation/core/ThreadLocal.h"

namespace {

class ObjectModelTest : public CoreTest {};

// Autoreleases a further object from its destructor, as objects that hand back members do.
class AutoreleasingOnDestroy : public BaseObject {
public:
    AutoreleasingOnDestroy(std::vector<int>* log, int id, BaseObject* toAutorelease)
        : _log(log), _id(id), _toAutorelease(toAutorelease) {}

protected:
    ~AutoreleasingOnDestroy() override {
        _log->push_back(_id);
        autorelease(_toAutorelease);
    }

private:
    std::vector<int>* _log;
    int _id;
    BaseObject* _toAutorelease;
};

class NamedObject : public BaseObject {
    KIVO_RUNTIME_INFO(NamedObject)
};

class Holder : public BaseObject {
public:
    void setHeld(BaseObject* object) { setRetained(_held, object); }
    BaseObject* held() const { return _held; }

protected:
    ~Holder() override { releaseAndClear(_held); }

private:
    BaseObject* _held = nullptr;
};

TEST_F(ObjectModelTest, CountsReferencesAndDestroysAtZero) {
    std::vector<int> destroyed;
    Tracked* object = new Tracked(&destroyed, 1);
    EXPECT_EQ(object->retainCount(), 1);
    object->retain();
    EXPECT_EQ(object->retainCount(), 2);
    object->release();
    EXPECT_EQ(object->retainCount(), 1);
    EXPECT_TRUE(destroyed.empty());
    object->release();
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

TEST_F(ObjectModelTest, ToStringPrintsLow32BitsOfAddress) {
    BaseObject* object = new DoubleValue(2.5);
    wchar_t buffer[64];
    int n = object->description(buffer, 64);
    std::wstring expected = L"this=" + std::to_wstring(addressNumber(object));
    EXPECT_EQ(std::wstring(buffer), expected);
    EXPECT_EQ(n, static_cast<int>(expected.size()));
    object->release();
}

TEST_F(ObjectModelTest, RuntimeInfoIsOneRecordPerClass) {
    BaseObject* plain = new DoubleValue(1.0);
    BaseObject* named = new NamedObject();
    EXPECT_EQ(plain->getRuntimeInfo(), plain->getRuntimeInfo());
    EXPECT_STREQ(plain->getRuntimeInfo()->name(), L"BaseObject");
    EXPECT_STREQ(named->getRuntimeInfo()->name(), L"NamedObject");
    BasicString* text = new BasicString(L"x");
    EXPECT_STREQ(text->getRuntimeInfo()->name(), L"BasicString");
    text->release();
    named->release();
    plain->release();
}

TEST_F(ObjectModelTest, PoolReleasesEachEntryOnceInInsertionOrder) {
    std::vector<int> destroyed;
    Tracked* twice = new Tracked(&destroyed, 2);
    twice->retain();
    {
        AutoreleasePoolScope scope;
        autorelease(new Tracked(&destroyed, 1));
        autorelease(twice);
        autorelease(new Tracked(&destroyed, 3));
        autorelease(twice); // added twice: released twice
        EXPECT_EQ(AutoreleasePool::current()->pendingCount(), 4);
        EXPECT_TRUE(destroyed.empty());
    }
    EXPECT_EQ(destroyed, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(AutoreleasePool::current(), nullptr);
}

TEST_F(ObjectModelTest, ObjectsAutoreleasedDuringDrainAreReleasedBySameDrain) {
    std::vector<int> destroyed;
    {
        AutoreleasePoolScope scope;
        Tracked* late = new Tracked(&destroyed, 2);
        autorelease(new AutoreleasingOnDestroy(&destroyed, 1, late));
        autorelease(new Tracked(&destroyed, 3));
    }
    EXPECT_EQ(destroyed, (std::vector<int>{1, 3, 2}));
}

TEST_F(ObjectModelTest, SecondScopeDrainsTheFirstAndClosingLeavesNoPool) {
    std::vector<int> destroyed;
    auto* first = new AutoreleasePoolScope();
    autorelease(new Tracked(&destroyed, 1));
    {
        AutoreleasePoolScope second;
        EXPECT_EQ(destroyed, std::vector<int>{1});
        autorelease(new Tracked(&destroyed, 2));
    }
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
    EXPECT_EQ(AutoreleasePool::current(), nullptr);
    delete first; // nothing left to drain
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
}

TEST_F(ObjectModelTest, AutoreleaseWithoutPoolLogsExactLineAndKeepsObject) {
    ASSERT_EQ(AutoreleasePool::current(), nullptr);
    std::vector<int> destroyed;
    Tracked* object = new Tracked(&destroyed, 1);
    std::string out = captureConsole([&] { autorelease(object); });
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "ERROR:CANNOT add a object(%d) to a autorelease pool!!!, Please initialize the autorelease "
                  "pool before use.\n",
                  addressNumber(object));
    EXPECT_EQ(out, expected);
    EXPECT_EQ(object->retainCount(), 1);
    object->release();
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

TEST_F(ObjectModelTest, GlobalPoolKeepsObjectsUntilRenewal) {
    std::vector<int> destroyed;
    createGlobalAutoreleasePool();
    AutoreleasePool* pool = AutoreleasePool::current();
    ASSERT_NE(pool, nullptr);
    createGlobalAutoreleasePool(); // already there: same pool
    EXPECT_EQ(AutoreleasePool::current(), pool);
    autorelease(new Tracked(&destroyed, 1));
    EXPECT_TRUE(destroyed.empty());
    renewGlobalAutoreleasePool();
    EXPECT_EQ(destroyed, std::vector<int>{1});
    ASSERT_NE(AutoreleasePool::current(), nullptr);
    autorelease(new Tracked(&destroyed, 2));
    destroyGlobalAutoreleasePool();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
    EXPECT_EQ(AutoreleasePool::current(), nullptr);
    destroyGlobalAutoreleasePool(); // nothing left: no effect
}

TEST_F(ObjectModelTest, RetainingSetter) {
    std::vector<int> destroyed;
    Holder* holder = new Holder();
    Tracked* a = new Tracked(&destroyed, 1);
    Tracked* b = new Tracked(&destroyed, 2);

    holder->setHeld(a);
    EXPECT_EQ(a->retainCount(), 2);
    holder->setHeld(a); // the same object: no count changes
    EXPECT_EQ(a->retainCount(), 2);
    holder->setHeld(b);
    EXPECT_EQ(a->retainCount(), 1);
    EXPECT_EQ(b->retainCount(), 2);
    holder->setHeld(nullptr);
    EXPECT_EQ(b->retainCount(), 1);
    EXPECT_EQ(holder->held(), nullptr);

    holder->setHeld(a);
    a->release();
    b->release();
    EXPECT_EQ(destroyed, std::vector<int>{2});
    holder->release(); // releases the held member
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
}

TEST_F(ObjectModelTest, ThreadLocalSetValueOfHeldObjectKeepsCount) {
    ThreadLocal* slot = new ThreadLocal();
    ASSERT_TRUE(slot->hasIndex());
    EXPECT_EQ(slot->getValue(), nullptr);
    std::vector<int> destroyed;
    Tracked* object = new Tracked(&destroyed, 1);
    slot->setValue(object);
    EXPECT_EQ(object->retainCount(), 2);
    slot->setValue(object);
    EXPECT_EQ(object->retainCount(), 2);
    EXPECT_EQ(slot->getValue(), object);
    object->release();
    slot->release(); // releases the calling thread's value
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

// A released object's block serves the next object of its size class; what a thread keeps is bounded and
// its own: objects released on a worker leave this thread's lists as they were.
TEST_F(ObjectModelTest, ReleasedBlocksServeLaterObjectsWithinABound) {
    if (!KIVO_KEEP_SMALL_BLOCKS) {
        GTEST_SKIP() << "under a sanitizer every block goes back to the heap";
    }
    void* block = allocateSmallBlock(40);
    freeSmallBlock(block, 40);
    EXPECT_EQ(allocateSmallBlock(33), block); // 33 to 48 bytes share a class
    freeSmallBlock(block, 33);

    std::vector<void*> many(2000);
    for (void*& b : many) {
        b = allocateSmallBlock(kMaxSmallBlock);
    }
    for (void* b : many) {
        freeSmallBlock(b, kMaxSmallBlock);
    }
    EXPECT_GT(smallBlocksKept(), 0u);
    EXPECT_LE(smallBlocksKept(), 256u * 1024u);
    void* large = allocateSmallBlock(kMaxSmallBlock + 1);
    const size_t before = smallBlocksKept();
    freeSmallBlock(large, kMaxSmallBlock + 1);
    EXPECT_EQ(smallBlocksKept(), before); // larger blocks are never kept

    std::vector<BasicString*> strings;
    for (int i = 0; i < 100; ++i) {
        strings.push_back(BasicString::newWithChars(L"made here, released there", 25));
    }
    const size_t kept = smallBlocksKept();
    size_t keptThere = 0;
    std::thread([&] {
        for (BasicString* s : strings) {
            s->release();
        }
        keptThere = smallBlocksKept();
    }).join();
    EXPECT_GT(keptThere, 0u);
    EXPECT_EQ(smallBlocksKept(), kept);
}

} // namespace
