#pragma once
// The one rule every shared instance follows: the director, the engine's caches, the run loop,
// the notification centre, the user defaults, the sound manager and the rest.

#include "LMObject.h"
#include "Log.h"
#include "LMMutex.h"

#include <atomic>

// The text every singleton's second allocation fails with.
inline constexpr const char* kSecondSingletonText = "Attempted to allocate a second instance of a singleton.";

// Holds the shared instance of T (an LMObject) and the one reference that keeps it.
//
// - Made on first use by the factory the class passes in, under a lock, so that any thread may
//   be the first to ask. The factory answers a fresh LMRef<T>, or null when the initialiser
//   failed; then nothing is kept and the next call tries again.
// - `instance()` answers a plain pointer without locking once the instance exists. It is valid
//   until the purge, so it suits instances that are used and purged on one thread (the engine's,
//   on the main thread). Instances other threads use are reached through `retained()`, whose
//   reference stays valid when another thread purges meanwhile.
// - `purge()` forgets the instance under the lock and releases it after unlocking, so that code
//   run by its end may ask for the shared instance again (and gets a fresh one).
// - The class's constructor calls `refuseSecond()`: making another instance while one is shared
//   fails with kSecondSingletonText.
//
// Constant-initialised, so it may be used during static initialisation of other files.
template <class T>
class LMSingleton {
public:
    constexpr LMSingleton() = default;
    LMSingleton(const LMSingleton&) = delete;
    LMSingleton& operator=(const LMSingleton&) = delete;

    template <class Make>
    T* instance(Make&& make)
    {
        if (T* existing = instance_.load(std::memory_order_acquire))
            return existing;
        LMLockGuard lock(mutex_);
        return makeIfNeeded(make);
    }

    template <class Make>
    LMRef<T> retained(Make&& make)
    {
        LMLockGuard lock(mutex_);
        return LMRef<T>(makeIfNeeded(make));
    }

    // The instance if there is one; never makes one.
    T* peek() const { return instance_.load(std::memory_order_acquire); }

    // Forgets the instance and hands its reference to the caller (null when there was none).
    [[nodiscard]] LMRef<T> take()
    {
        LMLockGuard lock(mutex_);
        return LMRef<T>::adopt(instance_.exchange(nullptr, std::memory_order_acq_rel));
    }

    void purge()
    {
        LMRef<T> gone = take();
        // Released here, after the lock: its end may ask for the shared instance.
    }

    // Shares `next` instead (null: none until the next ask), for instances a test may stand in
    // for; the one it replaces is released after unlocking, like a purge.
    void replace(LMRef<T> next)
    {
        LMRef<T> gone;
        {
            LMLockGuard lock(mutex_);
            gone = LMRef<T>::adopt(instance_.exchange(next.leak(), std::memory_order_acq_rel));
        }
    }

    void refuseSecond() const { LMAssert(peek() == nullptr, "%s", kSecondSingletonText); }

private:
    template <class Make>
    T* makeIfNeeded(Make& make) LM_REQUIRES(mutex_)
    {
        if (T* existing = instance_.load(std::memory_order_relaxed))
            return existing;
        T* made = LMRef<T>(make()).leak();
        instance_.store(made, std::memory_order_release);
        return made;
    }

    LMMutex mutex_;
    std::atomic<T*> instance_{nullptr};
};
