#pragma once
// Lifetime checks that do not pin reference counts: a test class derives from Mortal, and a test
// lets go of its own reference to see whether anything else still holds the object.

#include "LMObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Mixed into a test class: each object notes its own end.
class Mortal {
public:
    // Ends noted since the last check; main thread only.
    static inline std::vector<const Mortal*> ended;

protected:
    Mortal() = default;
    ~Mortal() { ended.push_back(this); }
};

// Lets go of the test's reference; succeeds when that ended the object, so nothing else held it.
template <class T>
::testing::AssertionResult endsWhenReleased(LMRef<T>& object)
{
    const Mortal* watched = object.get();
    Mortal::ended.clear();
    object = nullptr;
    if (std::ranges::find(Mortal::ended, watched) != Mortal::ended.end())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "something else still holds it";
}

// Lets go of the test's reference and takes it back; succeeds when the object outlived that, so
// something else holds it. On failure the reference stays null.
template <class T>
::testing::AssertionResult heldElsewhere(LMRef<T>& object)
{
    T* raw = object.get();
    const Mortal* watched = raw;
    Mortal::ended.clear();
    object = nullptr;
    if (std::ranges::find(Mortal::ended, watched) != Mortal::ended.end())
        return ::testing::AssertionFailure() << "nothing else held it";
    object = LMRef<T>(raw);
    return ::testing::AssertionSuccess();
}
