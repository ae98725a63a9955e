/*
 * Implements a growable array of LMObject pointers in which every stored pointer carries one
 * retain: appends and inserts retain, and removals release. The lm-prefixed functions work on the
 * raw lmArray struct, and LMArray wraps one such struct as an object. LMCoder keeps
 * key-to-object-list pairs, which LMArray uses under the key "nsarray". Storage grows by doubling
 * and shrinks only on request.
 */
#include "LMArray.h"

#include "Log.h"

#include <cstdlib>
#include <random>
#include <typeinfo>

lmArray* lmArrayNew(uint64_t capacity)
{
    // A capacity of 0 would stay 0 when doubled, and lmArrayEnsureExtraCapacity would then loop
    // forever.
    if (capacity == 0)
        capacity = 1;
    auto* array = new lmArray;
    array->capacity = capacity;
    array->objects = static_cast<LMObject**>(std::malloc(capacity * sizeof(LMObject*)));
    LMAssert(array->objects != nullptr, "lmArrayNew failed. Not enough memory");
    return array;
}

void lmArrayFree(lmArray* array)
{
    if (!array)
        return;
    // Every object is released before its storage goes away.
    lmArrayRemoveAllObjects(array);
    std::free(array->objects);
    delete array;
}

void lmArrayDoubleCapacity(lmArray* array)
{
    // Capacity grows 1, 2, 4, 8 and so on.
    uint64_t capacity = array->capacity * 2;
    auto* objects = static_cast<LMObject**>(std::realloc(array->objects, capacity * sizeof(LMObject*)));
    LMAssert(objects != nullptr, "lmArrayDoubleCapacity failed. Not enough memory");
    array->capacity = capacity;
    array->objects = objects;
}

void lmArrayEnsureExtraCapacity(lmArray* array, uint64_t extra)
{
    // With capacity 2, count 2 and extra 5, capacity doubles to 4 and then 8, the first value of
    // at least 7.
    while (array->capacity < array->count + extra)
        lmArrayDoubleCapacity(array);
}

void lmArrayShrink(lmArray* array)
{
    // Nothing happens when the array is full, or when it is empty at capacity 1.
    if (array->count >= array->capacity || (array->count == 0 && array->capacity == 1))
        return;
    // An empty array keeps one slot, so the doubling rule still works afterwards.
    uint64_t capacity = array->count ? array->count : 1;
    auto* objects = static_cast<LMObject**>(std::realloc(array->objects, capacity * sizeof(LMObject*)));
    LMAssert(objects != nullptr, "could not reallocate the memory");
    array->capacity = capacity;
    array->objects = objects;
}

uint64_t lmArrayGetIndexOfObject(const lmArray* array, const LMObject* object)
{
    // Matches by pointer identity and returns the first match.
    for (uint64_t i = 0; i < array->count; ++i)
        if (array->objects[i] == object)
            return i;
    return kLMNotFound;
}

bool lmArrayContainsObject(const lmArray* array, const LMObject* object)
{
    return lmArrayGetIndexOfObject(array, object) != kLMNotFound;
}

void lmArrayAppendObject(lmArray* array, LMObject* object)
{
    // The caller must already have room, since no capacity check is made here. The WithResize
    // variants provide it.
    object->retain();
    array->objects[array->count++] = object;
}

void lmArrayAppendObjectWithResize(lmArray* array, LMObject* object)
{
    lmArrayEnsureExtraCapacity(array, 1);
    lmArrayAppendObject(array, object);
}

void lmArrayAppendArray(lmArray* array, const lmArray* plusArray)
{
    // Read once: appending an array to itself must not chase its own growing count.
    const uint64_t count = plusArray->count;
    for (uint64_t i = 0; i < count; ++i)
        lmArrayAppendObject(array, plusArray->objects[i]);
}

void lmArrayAppendArrayWithResize(lmArray* array, const lmArray* plusArray)
{
    // Capacity is reserved for the whole other count first. Appending an array of 3 to itself
    // reserves 3 and ends with 6.
    lmArrayEnsureExtraCapacity(array, plusArray->count);
    lmArrayAppendArray(array, plusArray);
}

void lmArrayInsertObjectAtIndex(lmArray* array, LMObject* object, uint64_t index)
{
    // An index equal to count appends.
    LMAssert(index <= array->count, "Invalid index. Out of bounds");
    lmArrayEnsureExtraCapacity(array, 1);
    // Shifting runs from the end down, so each slot is copied before it is overwritten.
    for (uint64_t i = array->count; i > index; --i)
        array->objects[i] = array->objects[i - 1];
    object->retain();
    array->objects[index] = object;
    array->count++;
}

void lmArraySwapObjectsAtIndexes(lmArray* array, uint64_t index1, uint64_t index2)
{
    LMAssert(index1 < array->count, "(1) Invalid index. Out of bounds");
    LMAssert(index2 < array->count, "(2) Invalid index. Out of bounds");
    std::swap(array->objects[index1], array->objects[index2]);
}

void lmArrayRemoveAllObjects(lmArray* array)
{
    // Count drops before each release, so the array never lists an object being released.
    while (array->count > 0)
        array->objects[--array->count]->release();
}

void lmArrayRemoveObjectAtIndex(lmArray* array, uint64_t index)
{
    LMAssert(index < array->count, "Invalid index. Out of bounds");
    LMObject* removed = array->objects[index];
    // Removing index 1 of [a,b,c] leaves [a,c]. The release comes after the gap is closed, so the
    // array no longer refers to the object when it may be freed.
    array->count--;
    for (uint64_t i = index; i < array->count; ++i)
        array->objects[i] = array->objects[i + 1];
    removed->release();
}

void lmArrayFastRemoveObjectAtIndex(lmArray* array, uint64_t index)
{
    LMAssert(index < array->count, "Invalid index. Out of bounds");
    LMObject* removed = array->objects[index];
    // The last object fills the gap, so order is lost: removing index 1 of [a,b,c,d] leaves
    // [a,d,c]. Removing the last index copies the slot onto itself.
    array->objects[index] = array->objects[--array->count];
    removed->release();
}

void lmArrayRemoveObject(lmArray* array, const LMObject* object)
{
    // Only the first occurrence is removed, and an absent object is ignored.
    uint64_t index = lmArrayGetIndexOfObject(array, object);
    if (index != kLMNotFound)
        lmArrayRemoveObjectAtIndex(array, index);
}

void lmArrayFastRemoveObject(lmArray* array, const LMObject* object)
{
    uint64_t index = lmArrayGetIndexOfObject(array, object);
    if (index != kLMNotFound)
        lmArrayFastRemoveObjectAtIndex(array, index);
}

void LMCoder::encodeObjects(const std::string& key, std::vector<LMRef<LMObject>> objects)
{
    // An existing key has its list replaced in place. New keys are appended in the order they
    // arrive.
    for (auto& entry : entries_) {
        if (entry.first == key) {
            entry.second = std::move(objects);
            return;
        }
    }
    entries_.emplace_back(key, std::move(objects));
}

std::vector<LMRef<LMObject>> LMCoder::decodeObjects(const std::string& key) const
{
    for (const auto& entry : entries_)
        if (entry.first == key)
            return entry.second;
    // An unknown key gives an empty list.
    return {};
}

LMRef<LMArray> LMArray::array()
{
    return lmInit(new LMArray, [](LMArray& a) { return a.init(); });
}

LMRef<LMArray> LMArray::arrayWithCapacity(uint64_t capacity)
{
    return lmInit(new LMArray, [&](LMArray& a) { return a.initWithCapacity(capacity); });
}

LMRef<LMArray> LMArray::arrayWithArray(const LMArray* other)
{
    return lmInit(new LMArray, [&](LMArray& a) { return a.initWithArray(other); });
}

LMRef<LMArray> LMArray::arrayWithNSArray(const std::vector<LMRef<LMObject>>& objects)
{
    return lmInit(new LMArray, [&](LMArray& a) { return a.initWithNSArray(objects); });
}

LMRef<LMArray> LMArray::arrayWithCoder(const LMCoder& coder)
{
    return lmInit(new LMArray, [&](LMArray& a) { return a.initWithCoder(coder); });
}

bool LMArray::init()
{
    // A new array starts with room for 2.
    return initWithCapacity(2);
}

bool LMArray::initWithCapacity(uint64_t capacity)
{
    data = lmArrayNew(capacity);
    return true;
}

bool LMArray::initWithArray(const LMArray* other)
{
    // An empty source asks for capacity 0, which lmArrayNew raises to 1.
    if (!initWithCapacity(other->count()))
        return false;
    addObjectsFromArray(other);
    return true;
}

bool LMArray::initWithNSArray(const std::vector<LMRef<LMObject>>& objects)
{
    if (!initWithCapacity(objects.size()))
        return false;
    addObjectsFromNSArray(objects);
    return true;
}

bool LMArray::initWithCoder(const LMCoder& coder)
{
    // Reads the same "nsarray" key that encodeWithCoder writes.
    return initWithNSArray(coder.decodeObjects("nsarray"));
}

void LMArray::encodeWithCoder(LMCoder& coder) const
{
    coder.encodeObjects("nsarray", getNSArray());
}

LMArray::~LMArray()
{
    lmArrayFree(data);
}

uint64_t LMArray::indexOfObject(const LMObject* object) const
{
    return lmArrayGetIndexOfObject(data, object);
}

LMObject* LMArray::objectAtIndex(uint64_t index) const
{
    LMAssert(index < data->count, "index out of range in objectAtIndex(%d), index %i",
             static_cast<int>(data->count), static_cast<int>(index));
    return data->objects[index];
}

bool LMArray::containsObject(const LMObject* object) const
{
    return lmArrayContainsObject(data, object);
}

LMObject* LMArray::lastObject() const
{
    return data->count ? data->objects[data->count - 1] : nullptr;
}

LMObject* LMArray::randomObject() const
{
    if (data->count == 0)
        return nullptr;
    // One generator per thread, seeded once on its first draw.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    // An integer draw below count: a float in [0, 1) times count can round up to count.
    std::uniform_int_distribution<uint64_t> index(0, data->count - 1);
    return data->objects[index(generator)];
}

std::vector<LMRef<LMObject>> LMArray::getNSArray() const
{
    std::vector<LMRef<LMObject>> objects;
    objects.reserve(data->count);
    for (LMObject* object : *this)
        objects.emplace_back(object);
    return objects;
}

void LMArray::addObject(LMObject* object)
{
    lmArrayAppendObjectWithResize(data, object);
}

void LMArray::addObjectsFromArray(const LMArray* other)
{
    lmArrayAppendArrayWithResize(data, other->data);
}

void LMArray::addObjectsFromNSArray(const std::vector<LMRef<LMObject>>& objects)
{
    // Room for every object is made once, before the appends that do not check capacity.
    lmArrayEnsureExtraCapacity(data, objects.size());
    for (const auto& object : objects)
        lmArrayAppendObject(data, object.get());
}

void LMArray::insertObject(LMObject* object, uint64_t index)
{
    lmArrayInsertObjectAtIndex(data, object, index);
}

void LMArray::removeObject(const LMObject* object)
{
    lmArrayRemoveObject(data, object);
}

void LMArray::fastRemoveObject(const LMObject* object)
{
    lmArrayFastRemoveObject(data, object);
}

void LMArray::removeObjectAtIndex(uint64_t index)
{
    lmArrayRemoveObjectAtIndex(data, index);
}

void LMArray::fastRemoveObjectAtIndex(uint64_t index)
{
    lmArrayFastRemoveObjectAtIndex(data, index);
}

void LMArray::removeObjectsInArray(const LMArray* other)
{
    // Walking our own storage while it shifts would skip objects and read stale slots.
    if (other == this) {
        removeAllObjects();
        return;
    }
    // Each object of `other` removes only its first occurrence here.
    for (LMObject* object : *other)
        removeObject(object);
}

void LMArray::removeLastObject()
{
    LMAssert(data->count > 0, "no objects added");
    // The last slot needs no shifting.
    data->objects[--data->count]->release();
}

void LMArray::removeAllObjects()
{
    lmArrayRemoveAllObjects(data);
}

void LMArray::exchangeObject(const LMObject* object1, const LMObject* object2)
{
    // Both objects must be present, or nothing changes. Giving the same object twice swaps a slot
    // with itself.
    uint64_t index1 = indexOfObject(object1);
    if (index1 == kLMNotFound)
        return;
    uint64_t index2 = indexOfObject(object2);
    if (index2 == kLMNotFound)
        return;
    lmArraySwapObjectsAtIndexes(data, index1, index2);
}

void LMArray::exchangeObjectAtIndex(uint64_t index1, uint64_t index2)
{
    lmArraySwapObjectsAtIndexes(data, index1, index2);
}

void LMArray::reverseObjects()
{
    if (data->count < 2)
        return;
    // With 5 objects, slots 0 and 4 and then 1 and 3 are swapped, and slot 2 stays.
    for (uint64_t k = 0; k < data->count / 2; ++k)
        lmArraySwapObjectsAtIndexes(data, k, data->count - 1 - k);
}

void LMArray::reduceMemoryFootprint()
{
    lmArrayShrink(data);
}

// Each receiver is held for the length of its call, so one that takes itself out of the array
// is not freed while it runs.
void LMArray::makeObjectsPerformSelector(Selector selector)
{
    for (uint64_t i = 0; i < data->count; ++i) {
        const LMRef<LMObject> receiver(data->objects[i]);
        selector(receiver.get());
    }
}

void LMArray::makeObjectsPerformSelector(Selector selector, LMObject* object)
{
    for (uint64_t i = 0; i < data->count; ++i) {
        const LMRef<LMObject> receiver(data->objects[i]);
        selector(receiver.get(), object);
    }
}

LMRef<LMArray> LMArray::copy() const
{
    // A new array holding the same objects, each retained once more by it.
    return arrayWithArray(this);
}

std::string LMArray::description() const
{
    std::string text = lmFormat("<%s = %08X> = ( ", "LMArray",
                                static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    // Each element's own description is listed, followed by ", ".
    for (LMObject* object : *this)
        text += object->description() + ", ";
    return text + ")";
}
