#pragma once
// Per-target lists of items (the scheduler's timers, the action manager's actions), walked
// target by target while the calls the walk makes add and remove items and whole targets.

#include "lmIntrusiveList.h"

#include "LMObject.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// The table owns one record per target; the record holds its target and its items.
//
// Changes during a walk follow one rule. Each walk keeps its place in a target's list as an
// index: removing an item before that place moves the place back by one, so that no item is
// skipped or visited twice, and items appended meanwhile are visited in the same walk.
// Removing all of a target's items leaves the place where it was, which ends the target's
// turn unless more items than that are appended. The item being visited lives until its visit
// returns, even when it is removed. A target whose last item goes is dropped at once, or, when
// it is the target being walked, at the end of its turn if it is still empty. Targets are
// walked in the order they got their first item, those added meanwhile too.
//
// Whatever leaves the table is released only once the table is consistent again (the items
// before their target), so a destructor that calls back into the table finds it in order.
// The walk allocates nothing. Main thread only.
template <class Item>
class lmTargetLists {
    struct Visit;

public:
    class Record {
    public:
        LMObject* target() const { return target_.get(); }
        const std::vector<LMRef<Item>>& items() const { return items_; }
        bool paused() const { return paused_; }
        void setPaused(bool paused) { paused_ = paused; }

        // The first item that `match(item)` accepts, or null.
        template <class Match>
        Item* findFirst(Match match) const
        {
            size_t index = indexOfFirst(match);
            return index < items_.size() ? items_[index].get() : nullptr;
        }

        // Links of the walk order.
        Record* prev = nullptr;
        Record* next = nullptr;

    private:
        friend class lmTargetLists;
        Record(LMObject* target, bool paused) : target_(target), paused_(paused) {}

        template <class Match>
        size_t indexOfFirst(Match& match) const
        {
            size_t index = 0;
            while (index < items_.size() && !match(*items_[index]))
                ++index;
            return index;
        }

        LMRef<LMObject> target_;
        std::vector<LMRef<Item>> items_;
        // The walks inside this target's turn, innermost first: the record is not dropped
        // while there is one.
        Visit* visits_ = nullptr;
        bool paused_ = false;
    };

    // Every target's list starts with room for `itemCapacity` items.
    explicit lmTargetLists(size_t itemCapacity) : itemCapacity_(itemCapacity) { records_.reserve(64); }
    ~lmTargetLists() { removeAll(); }
    lmTargetLists(const lmTargetLists&) = delete;
    lmTargetLists& operator=(const lmTargetLists&) = delete;

    Record* find(const LMObject* target) const
    {
        auto found = records_.find(target);
        return found == records_.end() ? nullptr : found->second.get();
    }

    // Appends to the target's list; a target without one gets a record with that pause state.
    void append(LMObject* target, bool paused, LMRef<Item> item)
    {
        Record* record = find(target);
        if (!record)
            record = &addRecord(target, paused);
        record->items_.push_back(std::move(item));
    }

    // Removes the first item that `match(item)` accepts, if any. The record may be gone after.
    template <class Match>
    void removeFirst(Record& record, Match match)
    {
        size_t index = record.indexOfFirst(match);
        if (index < record.items_.size())
            removeAt(record, index);
    }

    // The record may be gone after this.
    void removeAll(Record& record)
    {
        for (Visit* visit = record.visits_; visit; visit = visit->outer)
            visit->keep(nullptr);
        std::vector<LMRef<Item>> removed;
        removed.swap(record.items_);
        std::unique_ptr<Record> dropped = takeIfEmpty(record);
        removed.clear();
    }

    void removeAll()
    {
        typename lmIntrusiveList<Record>::Walk targets(order_);
        while (Record* record = targets.next())
            removeAll(*record);
    }

    // Whether a walk is visiting this item of the record and it has not been removed meanwhile.
    bool isVisiting(const Record& record, const Item& item) const
    {
        for (const Visit* visit = record.visits_; visit; visit = visit->outer) {
            if (visit->item == &item && !visit->removed)
                return true;
        }
        return false;
    }

    // Calls visitItem(record, item) for every item of every target that is not paused.
    template <class VisitItem>
    void walk(VisitItem&& visitItem)
    {
        typename lmIntrusiveList<Record>::Walk targets(order_);
        while (Record* record = targets.next()) {
            if (!record->paused_)
                walkItems(*record, visitItem);
        }
    }

private:
    // One walk's place in a target's list during the target's turn, linked into the record so
    // that removals can move the place and keep the visited item alive.
    struct Visit {
// The record points at the visit only while the visit lives: the destructor unhooks it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        explicit Visit(Record& walked) : record(walked), outer(walked.visits_) { walked.visits_ = this; }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        ~Visit() { record.visits_ = outer; }
        Visit(const Visit&) = delete;
        Visit& operator=(const Visit&) = delete;

        // Called before the item (null: every item) leaves the list.
        void keep(const Item* leaving)
        {
            if (item && !removed && (!leaving || leaving == item))
                removed = LMRef<Item>(item);
        }

        Record& record;
        Visit* outer;
        // The index of the next item to visit.
        size_t cursor = 0;
        // The item being visited, and a hold on it once it has left the list.
        Item* item = nullptr;
        LMRef<Item> removed;
    };

    void removeAt(Record& record, size_t index)
    {
        for (Visit* visit = record.visits_; visit; visit = visit->outer) {
            visit->keep(record.items_[index].get());
            if (index < visit->cursor)
                --visit->cursor;
        }
        LMRef<Item> removed = std::move(record.items_[index]);
        record.items_.erase(record.items_.begin() + static_cast<std::ptrdiff_t>(index));
        std::unique_ptr<Record> dropped = takeIfEmpty(record);
        removed = nullptr;
    }

    Record& addRecord(LMObject* target, bool paused)
    {
        std::unique_ptr<Record> record(new Record(target, paused));
        record->items_.reserve(itemCapacity_);
        Record& added = *record;
        records_.emplace(target, std::move(record));
        order_.append(&added);
        return added;
    }

    template <class VisitItem>
    void walkItems(Record& record, VisitItem& visitItem)
    {
        {
            Visit visit(record);
            while (visit.cursor < record.items_.size()) {
                visit.item = record.items_[visit.cursor++].get();
                visitItem(record, *visit.item);
                // Forgotten before the hold goes: the item's destructor may remove others.
                visit.item = nullptr;
                visit.removed = nullptr;
            }
        }
        takeIfEmpty(record); // and released at once
    }

    // Out of the table when empty and not being walked; the caller releases it.
    std::unique_ptr<Record> takeIfEmpty(Record& record)
    {
        if (!record.items_.empty() || record.visits_)
            return nullptr;
        order_.unlink(&record);
        return std::move(records_.extract(record.target()).mapped());
    }

    size_t itemCapacity_;
    std::unordered_map<const LMObject*, std::unique_ptr<Record>> records_;
    lmIntrusiveList<Record> order_;
};
