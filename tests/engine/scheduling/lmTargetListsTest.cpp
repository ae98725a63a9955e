/*
 * Tests lmTargetLists<Piece> by walking the table while Piece hooks change it from inside a visit
 * or a destructor. Each Piece journals its name when visited and "name freed" when destroyed, so
 * every test checks behaviour by comparing the journal with the expected order of visits and
 * releases. The cases cover a walk keeping its place as items come and go, releases deferred until
 * the table is consistent, paused targets being skipped, and the table freeing everything when it
 * is destroyed.
 */
#include "scheduling/lmTargetLists.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using CallLog = std::vector<std::string>;

// A target or an item that journals its visits and its destruction, and can run a hook in
// either.
class Piece : public LMObject {
public:
    static LMRef<Piece> make(std::string name, CallLog& journal)
    {
        return LMRef<Piece>::adopt(new Piece(std::move(name), journal));
    }

    void visit()
    {
        journal_.push_back(name_);
        if (onVisit)
            onVisit();
    }

    std::function<void()> onVisit;
    std::function<void()> onFree;

private:
    Piece(std::string name, CallLog& journal) : name_(std::move(name)), journal_(journal) {}
    // Private, so code outside the class cannot delete a Piece directly. The journal entry is
    // written before the hook runs, so "name freed" always precedes anything the hook causes.
    ~Piece() override
    {
        journal_.push_back(name_ + " freed");
        if (onFree)
            onFree();
    }

    std::string name_;
    CallLog& journal_;
};

using Lists = lmTargetLists<Piece>;

void visitAll(Lists& lists)
{
    lists.walk([](Lists::Record&, Piece& item) { item.visit(); });
}

void removeItem(Lists& lists, Lists::Record& record, size_t index)
{
    // The item is matched by address because removeFirst takes a predicate. The index is read from
    // the items as they are at call time.
    const Piece* item = record.items()[index].get();
    lists.removeFirst(record, [item](const Piece& candidate) { return &candidate == item; });
}

// Items a, b, c on one target, held by the table alone; a hook in b's first visit; two walks.
TEST(lmTargetLists, AWalkKeepsItsPlaceWhileItemsComeAndGo)
{
    struct Case {
        const char* what;
        std::function<void(Lists&, Lists::Record&, CallLog&)> hookInB;
        CallLog firstWalk;
        CallLog secondWalk;
    };
    const Case cases[] = {
        {"b removes a", [](Lists& l, Lists::Record& r, CallLog&) { removeItem(l, r, 0); },
         {"a", "b", "a freed", "c"}, {"b", "c"}},
        // b is freed when its visit returns.
        {"b removes itself, then c",
         [](Lists& l, Lists::Record& r, CallLog&) {
             // After b is removed, c shifts down to index 1, so the second call removes c. The
             // expected journal shows c freed at once, while b, still being visited, is freed only
             // after its visit returns.
             removeItem(l, r, 1);
             removeItem(l, r, 1);
         },
         {"a", "b", "c freed", "b freed"}, {"a"}},
        {"b removes itself; freed after its visit, it removes the rest",
         [](Lists& l, Lists::Record& r, CallLog&) {
             // The hook runs when b is freed after its visit returns. By then the walk has moved
             // on from b, and clearing the record frees a and c in turn.
             r.items()[1]->onFree = [&l, &r] { l.removeAll(r); };
             removeItem(l, r, 1);
         },
         {"a", "b", "b freed", "a freed", "c freed"}, {}},
        {"b appends d", [](Lists& l, Lists::Record& r, CallLog& j) { l.append(r.target(), false, Piece::make("d", j)); },
         {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
        // The place stays behind b (at 2): of the items appended after removing all, only
        // the third lies beyond it.
        {"b removes all, then appends d, e and f",
         [](Lists& l, Lists::Record& r, CallLog& j) {
             LMObject* target = r.target();
             l.removeAll(r);
             for (const char* name : {"d", "e", "f"})
                 l.append(target, false, Piece::make(name, j));
         },
         {"a", "b", "a freed", "c freed", "b freed", "f"}, {"d", "e", "f"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallLog journal;
        Lists lists(4);
        LMRef<Piece> target = Piece::make("target", journal);
        for (const char* name : {"a", "b", "c"})
            lists.append(target.get(), false, Piece::make(name, journal));
        Lists::Record& record = *lists.find(target.get());
        // std::exchange returns true only on the first call, so the hook fires during the first
        // walk only. The second walk shows what the table holds afterwards.
        bool once = true;
        record.items()[1]->onVisit = [&] {
            if (std::exchange(once, false))
                c.hookInB(lists, record, journal);
        };
        visitAll(lists);
        EXPECT_EQ(journal, c.firstWalk);
        journal.clear();
        visitAll(lists);
        EXPECT_EQ(journal, c.secondWalk);
        lists.removeAll();
    }
}

TEST(lmTargetLists, ReleasesItemsThenTargetOnceTheTableIsConsistent)
{
    CallLog journal;
    Lists lists(4);
    // The test holds the target through a raw pointer and drops its own reference below with
    // release. From then on, only the table keeps the target alive.
    Piece* target = Piece::make("target", journal).leak();
    lists.append(target, false, Piece::make("a", journal));
    LMRef<Piece> other = Piece::make("other", journal);
    lists.append(other.get(), false, Piece::make("x", journal));

    // Each destructor finds the record gone and changes the table from inside.
    lists.find(target)->items()[0]->onFree = [&] {
        EXPECT_EQ(lists.find(target), nullptr);
        lists.removeAll(*lists.find(other.get()));
    };
    target->onFree = [&] { lists.append(other.get(), false, Piece::make("y", journal)); };
    target->release();
    // The items go first: a's destructor finds the record already gone and empties the other
    // target, freeing x. The target is released last, and its hook appends y, which is the only
    // item the next walk sees.
    lists.removeAll(*lists.find(target));

    EXPECT_EQ(journal, (CallLog{"a freed", "x freed", "target freed"}));
    journal.clear();
    visitAll(lists);
    EXPECT_EQ(journal, CallLog{"y"});
}

TEST(lmTargetLists, ATargetEmptiedDuringItsTurnIsDroppedAfterIt)
{
    CallLog journal;
    Lists lists(4);
    LMRef<Piece> target = Piece::make("target", journal);
    lists.append(target.get(), false, Piece::make("a", journal));
    Piece& a = *lists.find(target.get())->items()[0];
    a.onVisit = [&] {
        Lists::Record& record = *lists.find(target.get());
        lists.removeAll(record);
        // Still there while its turn runs; the visited item lives until its visit returns.
        EXPECT_EQ(lists.find(target.get()), &record);
        // Once removeAll has run, the item whose visit is still in progress no longer counts as
        // visited in the record.
        EXPECT_FALSE(lists.isVisiting(record, a));
        EXPECT_EQ(journal.back(), "a");
    };
    visitAll(lists);
    EXPECT_EQ(journal, (CallLog{"a", "a freed"}));
    EXPECT_EQ(lists.find(target.get()), nullptr);
    // Dropping the test's last reference frees the target at once, which shows the table kept no
    // reference to it.
    target = nullptr;
    EXPECT_EQ(journal.back(), "target freed") << "the table let go of it";
}

TEST(lmTargetLists, PausedTargetsAreSkippedAndTheTableReleasesEverythingAtItsEnd)
{
    CallLog journal;
    {
        Lists lists(4);
        LMRef<Piece> resting = Piece::make("resting", journal);
        LMRef<Piece> running = Piece::make("running", journal);
        lists.append(resting.get(), true, Piece::make("a", journal));
        lists.append(running.get(), false, Piece::make("b", journal));
        // An existing record keeps its pause state.
        lists.append(resting.get(), false, Piece::make("c", journal));
        visitAll(lists);
        EXPECT_EQ(journal, CallLog{"b"});
        journal.clear();
    }
    // The table frees each target's items before the target itself, in the order the targets were
    // first appended. The later append of c joined resting's existing paused record.
    EXPECT_EQ(journal, (CallLog{"a freed", "c freed", "resting freed", "b freed", "running freed"}));
}

} // namespace
