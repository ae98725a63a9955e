/*
 * Checks the reference-counted object array: capacity growth, per-slot retains, order-changing and
 * bulk operations, encoding, and the assertion messages on misuse. Items are named objects tracked
 * by the Mortal lifetime helpers. names() reads an array back as a string of their one-letter
 * names, so each expectation is a short string. Some tests use local LMObject subclasses whose
 * destructors record what they see, to pin down when the array releases an object relative to its
 * own updates.
 */
#include "support/LMArray.h"
#include "Lifetime.h"
#include "TestSupport.h"

namespace {

class Item : public LMObject, public Mortal {
public:
    static LMRef<Item> item(std::string name) { return LMRef<Item>::adopt(new Item(std::move(name))); }
    // The array's description uses this, so arrays of items print as their names.
    std::string description() const override { return name; }
    void mark() { ++marks; }
    std::string name;
    int marks = 0;

private:
    explicit Item(std::string n) : name(std::move(n)) {}
};

// Names of the held items in order, e.g. "ABC".
std::string names(const LMArray& array)
{
    std::string text;
    // Every element is cast to Item, so this only fits arrays holding Items.
    for (LMObject* object : array)
        text += static_cast<Item*>(object)->name;
    return text;
}

struct Fixture {
    // Five items that the fixture holds, so they outlive any array built from them unless a test
    // drops the fixture's references.
    LMRef<Item> a = Item::item("A"), b = Item::item("B"), c = Item::item("C"), d = Item::item("D"), e = Item::item("E");
    LMRef<LMArray> filled(std::initializer_list<Item*> items)
    {
        LMRef<LMArray> array = LMArray::array();
        for (Item* item : items)
            array->addObject(item);
        return array;
    }
};

TEST(LMArray, CapacityDoublesFromAtLeastOne)
{
    Fixture f;
    LMRef<LMArray> array = LMArray::arrayWithCapacity(0);
    // A requested capacity of 0 is raised to 1. After that, each addition into a full array
    // doubles it: 1, 2, 4, then 4 again while room is left, then 8.
    EXPECT_EQ(array->capacity(), 1u);
    const uint64_t expected[] = {1, 2, 4, 4, 8};
    Item* items[] = {f.a.get(), f.b.get(), f.c.get(), f.d.get(), f.e.get()};
    for (int i = 0; i < 5; ++i) {
        array->addObject(items[i]);
        EXPECT_EQ(array->capacity(), expected[i]) << "after " << i + 1 << " additions";
    }
    EXPECT_EQ(LMArray::array()->capacity(), 2u);
    array->removeAllObjects();
    // Removing everything keeps the storage; only reduceMemoryFootprint shrinks it, down to 1 for
    // an empty array.
    EXPECT_EQ(array->capacity(), 8u);
    array->reduceMemoryFootprint();
    EXPECT_EQ(array->capacity(), 1u);
}

TEST(LMArray, RetainsPerSlotAndReleasesOnRemoval)
{
    Fixture f;
    LMRef<LMArray> array = f.filled({f.a.get(), f.b.get(), f.a.get()});
    // Removal by object takes the first matching slot only, so ABA becomes BA. The second slot's
    // retain still holds A.
    array->removeObject(f.a.get());
    EXPECT_EQ(names(*array), "BA");
    EXPECT_TRUE(heldElsewhere(f.a)) << "its other slot holds it";
    array = nullptr;
    EXPECT_TRUE(endsWhenReleased(f.a));
    EXPECT_TRUE(endsWhenReleased(f.b));
}

TEST(LMArray, OrderChangingOperations)
{
    Fixture f;
    struct Case {
        const char* what;
        std::function<void(LMArray&)> change;
        const char* expected;
    };
    // Each case starts from ABC. Fast removal fills the gap with the last element, so removing A
    // gives CB where ordinary removal gives BC. Inserting at the count appends, and operations on
    // an absent object change nothing.
    const Case cases[] = {
        {"fast remove at 0", [](LMArray& a) { a.fastRemoveObjectAtIndex(0); }, "CB"},
        {"remove at 0", [](LMArray& a) { a.removeObjectAtIndex(0); }, "BC"},
        {"insert at 1", [&](LMArray& a) { a.insertObject(f.d.get(), 1); }, "ADBC"},
        {"insert at count", [&](LMArray& a) { a.insertObject(f.d.get(), 3); }, "ABCD"},
        {"reverse", [](LMArray& a) { a.reverseObjects(); }, "CBA"},
        {"exchange objects", [&](LMArray& a) { a.exchangeObject(f.a.get(), f.c.get()); }, "CBA"},
        {"exchange with absent", [&](LMArray& a) { a.exchangeObject(f.a.get(), f.e.get()); }, "ABC"},
        {"remove last", [](LMArray& a) { a.removeLastObject(); }, "AB"},
        {"remove absent", [&](LMArray& a) { a.removeObject(f.e.get()); }, "ABC"},
        {"fast remove absent", [&](LMArray& a) { a.fastRemoveObject(f.e.get()); }, "ABC"},
    };
    for (const Case& c : cases) {
        LMRef<LMArray> array = f.filled({f.a.get(), f.b.get(), f.c.get()});
        c.change(*array);
        EXPECT_EQ(names(*array), c.expected) << c.what;
    }

    LMRef<LMArray> five = f.filled({f.a.get(), f.b.get(), f.c.get(), f.d.get(), f.e.get()});
    five->reverseObjects();
    EXPECT_EQ(names(*five), "EDCBA");
    LMRef<LMArray> one = f.filled({f.a.get()});
    one->reverseObjects();
    EXPECT_EQ(names(*one), "A");
}

TEST(LMArray, LookupsAndBulkOperations)
{
    Fixture f;
    LMRef<LMArray> array = f.filled({f.a.get(), f.b.get(), f.c.get()});
    EXPECT_EQ(array->indexOfObject(f.c.get()), 2u);
    // An absent object gives the largest signed 64-bit value rather than an assertion.
    EXPECT_EQ(array->indexOfObject(f.e.get()), 9223372036854775807ull);
    EXPECT_TRUE(array->containsObject(f.b.get()));
    EXPECT_EQ(array->lastObject(), f.c.get());
    EXPECT_EQ(LMArray::array()->lastObject(), nullptr);
    // An empty array gives null for both lastObject and randomObject; on a filled one, each random
    // pick is a member.
    EXPECT_EQ(LMArray::array()->randomObject(), nullptr);
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(array->containsObject(array->randomObject()));

    LMRef<LMArray> copy = array->copy();
    // The copy's capacity matches the three elements it took, not the source's larger storage.
    EXPECT_EQ(copy->capacity(), 3u);
    copy->addObjectsFromArray(array.get());
    EXPECT_EQ(names(*copy), "ABCABC");
    // Each object in the argument removes only its first occurrence: ABCABC loses its first A and
    // its first C, leaving BABC.
    copy->removeObjectsInArray(f.filled({f.a.get(), f.c.get()}).get());
    EXPECT_EQ(names(*copy), "BABC");

    array->makeObjectsPerformSelector(LM_SELECTOR(Item, mark));
    EXPECT_EQ(f.a->marks + f.b->marks + f.c->marks, 3);
    EXPECT_EQ(array->description().substr(0, 10), "<LMArray =");
    EXPECT_NE(array->description().find("A, B, C, )"), std::string::npos);
}

TEST(LMArray, OperationsWithItself)
{
    Fixture f;
    LMRef<LMArray> array = f.filled({f.a.get(), f.b.get()});
    // Adding an array to itself copies its two elements once, and removing it from itself empties
    // it, releasing each retain on A.
    array->addObjectsFromArray(array.get());
    EXPECT_EQ(names(*array), "ABAB");
    array->removeObjectsInArray(array.get());
    EXPECT_EQ(array->count(), 0u);
    EXPECT_TRUE(endsWhenReleased(f.a));
}

// A receiver that takes itself out of the array lives until its call returns.
TEST(LMArray, ReceiverMayRemoveItselfDuringItsCall)
{
    static bool destroyed = false;
    static bool aliveAfterRemoval = false;
    struct Leaver : LMObject {
        LMArray* array = nullptr;
        ~Leaver() override { destroyed = true; }
        void leave()
        {
            array->removeObject(this);
            aliveAfterRemoval = !destroyed;
        }
    };
    Fixture f;
    LMRef<LMArray> array = LMArray::array();
    auto* leaver = new Leaver;
    leaver->array = array.get();
    array->addObject(leaver);
    array->addObject(f.a.get());
    // From here the array is the leaver's only owner. The test expects it to be alive right after
    // it removes itself, and gone once the loop is over.
    leaver->release();
    array->makeObjectsPerformSelector(LM_SELECTOR(Leaver, leave));
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(names(*array), "A");
}

TEST(LMArray, EncodingKeepsObjectsAndOrder)
{
    Fixture f;
    LMRef<LMArray> array = f.filled({f.c.get(), f.a.get(), f.b.get()});
    LMCoder coder;
    array->encodeWithCoder(coder);
    // The decoded array is sized to its three elements; an empty coder gives an array of capacity
    // 1.
    LMRef<LMArray> decoded = LMArray::arrayWithCoder(coder);
    EXPECT_EQ(names(*decoded), "CAB");
    EXPECT_EQ(decoded->capacity(), 3u);
    EXPECT_EQ(LMArray::arrayWithCoder(LMCoder())->capacity(), 1u);
}

TEST(LMArray, MisuseAsserts)
{
    Fixture f;
    LMRef<LMArray> array = f.filled({f.a.get(), f.b.get()});
    LMRef<LMArray> empty = LMArray::array();
    // Each out-of-range call here asserts with its own message and leaves the array as it was.
    EXPECT_LM_ASSERT(array->objectAtIndex(2), "index out of range in objectAtIndex(2), index 2");
    EXPECT_LM_ASSERT(array->insertObject(f.c.get(), 3), "Invalid index. Out of bounds");
    EXPECT_LM_ASSERT(array->exchangeObjectAtIndex(2, 0), "(1) Invalid index. Out of bounds");
    EXPECT_LM_ASSERT(array->exchangeObjectAtIndex(0, 2), "(2) Invalid index. Out of bounds");
    EXPECT_LM_ASSERT(empty->removeLastObject(), "no objects added");
    EXPECT_LM_ASSERT(array->removeObjectAtIndex(2), "Invalid index. Out of bounds");
    EXPECT_LM_ASSERT(empty->fastRemoveObjectAtIndex(0), "Invalid index. Out of bounds");
    EXPECT_EQ(names(*array), "AB");
}

// The removed object's destructor runs after the array is consistent again.
TEST(LMArray, RemovalShiftsBeforeRelease)
{
    // Starts at 99 so that a destructor which never ran shows up as a mismatch.
    static uint64_t countSeenAtDeath = 99;
    struct Watcher : LMObject {
        LMArray* array = nullptr;
        ~Watcher() override { countSeenAtDeath = array->count(); }
    };
    Fixture f;
    LMRef<LMArray> array = LMArray::array();
    auto* watcher = new Watcher;
    watcher->array = array.get();
    array->addObject(watcher);
    array->addObject(f.a.get());
    watcher->release();
    // The watcher's destructor sees a count of 1: the remaining element was shifted down and the
    // count lowered before the release.
    array->removeObjectAtIndex(0);
    EXPECT_EQ(countSeenAtDeath, 1u);
    EXPECT_EQ(names(*array), "A");
}

} // namespace
