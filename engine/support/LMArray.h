#pragma once
// The engine's ordered array of retained objects: every node's children and several engine
// lists. Hot loops (node visit, scheduler, action manager) work on the `lmArray` record directly.

#include "LMObject.h"
#include "Selector.h"

#include <cstdint>
#include <limits>
#include <vector>

// The platform's "not found" index: the largest signed 64-bit number.
inline constexpr uint64_t kLMNotFound = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

// count <= capacity, capacity >= 1; each held object carries one retain per slot.
struct lmArray {
    uint64_t count = 0;
    uint64_t capacity = 0;
    LMObject** objects = nullptr;
};

lmArray* lmArrayNew(uint64_t capacity);
// Releases the objects from the last to the first, then frees the storage and the record.
void lmArrayFree(lmArray* array);
void lmArrayDoubleCapacity(lmArray* array);
void lmArrayEnsureExtraCapacity(lmArray* array, uint64_t extra);
void lmArrayShrink(lmArray* array);

uint64_t lmArrayGetIndexOfObject(const lmArray* array, const LMObject* object);
bool lmArrayContainsObject(const lmArray* array, const LMObject* object);

// The caller ensures room (lmArrayEnsureExtraCapacity).
void lmArrayAppendObject(lmArray* array, LMObject* object);
void lmArrayAppendObjectWithResize(lmArray* array, LMObject* object);
void lmArrayAppendArray(lmArray* array, const lmArray* plusArray);
void lmArrayAppendArrayWithResize(lmArray* array, const lmArray* plusArray);
void lmArrayInsertObjectAtIndex(lmArray* array, LMObject* object, uint64_t index);
void lmArraySwapObjectsAtIndexes(lmArray* array, uint64_t index1, uint64_t index2);

// Removals take the object out of its slot before releasing it, so a release that re-enters
// the array sees it consistent.
void lmArrayRemoveAllObjects(lmArray* array);
void lmArrayRemoveObjectAtIndex(lmArray* array, uint64_t index);
// Moves the last object into the hole: order is not kept.
void lmArrayFastRemoveObjectAtIndex(lmArray* array, uint64_t index);
void lmArrayRemoveObject(lmArray* array, const LMObject* object);
void lmArrayFastRemoveObject(lmArray* array, const LMObject* object);

// Keyed archive of object lists: what an LMArray encodes itself into.
class LMCoder {
public:
    void encodeObjects(const std::string& key, std::vector<LMRef<LMObject>> objects);
    std::vector<LMRef<LMObject>> decodeObjects(const std::string& key) const;

private:
    std::vector<std::pair<std::string, std::vector<LMRef<LMObject>>>> entries_;
};

class LMArray : public LMObject {
public:
    static LMRef<LMArray> array();
    static LMRef<LMArray> arrayWithCapacity(uint64_t capacity);
    static LMRef<LMArray> arrayWithArray(const LMArray* other);
    static LMRef<LMArray> arrayWithNSArray(const std::vector<LMRef<LMObject>>& objects);
    static LMRef<LMArray> arrayWithCoder(const LMCoder& coder);

    virtual bool init();
    virtual bool initWithCapacity(uint64_t capacity);
    virtual bool initWithArray(const LMArray* other);
    virtual bool initWithNSArray(const std::vector<LMRef<LMObject>>& objects);
    virtual bool initWithCoder(const LMCoder& coder);
    void encodeWithCoder(LMCoder& coder) const;

    uint64_t count() const { return data->count; }
    uint64_t capacity() const { return data->capacity; }
    uint64_t indexOfObject(const LMObject* object) const;
    LMObject* objectAtIndex(uint64_t index) const;
    bool containsObject(const LMObject* object) const;
    LMObject* lastObject() const;
    LMObject* randomObject() const;
    std::vector<LMRef<LMObject>> getNSArray() const;

    void addObject(LMObject* object);
    void addObjectsFromArray(const LMArray* other);
    void addObjectsFromNSArray(const std::vector<LMRef<LMObject>>& objects);
    void insertObject(LMObject* object, uint64_t index);

    void removeObject(const LMObject* object);
    void fastRemoveObject(const LMObject* object);
    void removeObjectAtIndex(uint64_t index);
    void fastRemoveObjectAtIndex(uint64_t index);
    void removeObjectsInArray(const LMArray* other);
    void removeLastObject();
    void removeAllObjects();

    void exchangeObject(const LMObject* object1, const LMObject* object2);
    void exchangeObjectAtIndex(uint64_t index1, uint64_t index2);
    void reverseObjects();
    void reduceMemoryFootprint();

    // Sends the selector to each element from index 0, re-reading the count before every step.
    void makeObjectsPerformSelector(Selector selector);
    void makeObjectsPerformSelector(Selector selector, LMObject* object);
    template <class C, auto Method>
    void makeObjectsPerformSelector(SelectorOf<C, Method> selector)
    {
        makeObjectsPerformSelector(lmCheckedSelector<SelectorShape::None, LMObject>(selector));
    }
    template <class C, auto Method, class O>
    void makeObjectsPerformSelector(SelectorOf<C, Method> selector, O* object)
    {
        makeObjectsPerformSelector(lmCheckedSelector<SelectorShape::Object, LMObject, O>(selector), object);
    }

    LMRef<LMArray> copy() const;
    std::string description() const override;

    // Enumeration hands out the storage itself (no copy); appending inside the loop may move it.
    LMObject** begin() const { return data->objects; }
    LMObject** end() const { return data->objects + data->count; }

    lmArray* data = nullptr;

protected:
    LMArray() = default;
    ~LMArray() override;
};
