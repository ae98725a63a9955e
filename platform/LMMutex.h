#pragma once
// A mutex and its locks that say what they guard: clang's thread-safety analysis (-Wthread-safety)
// checks at compile time that a field marked LM_GUARDED_BY(m) is only touched with m held, and
// that a function marked LM_REQUIRES(m) is only called so. Other compilers ignore the marks.

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define LM_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define LM_THREAD_ANNOTATION(x)
#endif

#define LM_CAPABILITY(x) LM_THREAD_ANNOTATION(capability(x))
#define LM_SCOPED_CAPABILITY LM_THREAD_ANNOTATION(scoped_lockable)
#define LM_GUARDED_BY(x) LM_THREAD_ANNOTATION(guarded_by(x))
#define LM_PT_GUARDED_BY(x) LM_THREAD_ANNOTATION(pt_guarded_by(x))
#define LM_REQUIRES(...) LM_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define LM_ACQUIRE(...) LM_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define LM_RELEASE(...) LM_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define LM_TRY_ACQUIRE(...) LM_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define LM_EXCLUDES(...) LM_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define LM_RETURN_CAPABILITY(x) LM_THREAD_ANNOTATION(lock_returned(x))

class LM_CAPABILITY("mutex") LMMutex {
public:
    LMMutex() = default;
    LMMutex(const LMMutex&) = delete;
    LMMutex& operator=(const LMMutex&) = delete;

    void lock() LM_ACQUIRE() { mutex_.lock(); }
    void unlock() LM_RELEASE() { mutex_.unlock(); }
    bool try_lock() LM_TRY_ACQUIRE(true) { return mutex_.try_lock(); }

private:
    friend class LMUniqueLock;
    std::mutex mutex_;
};

// Holds the mutex for its scope.
class LM_SCOPED_CAPABILITY LMLockGuard {
public:
    explicit LMLockGuard(LMMutex& mutex) LM_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~LMLockGuard() LM_RELEASE() { mutex_.unlock(); }
    LMLockGuard(const LMLockGuard&) = delete;
    LMLockGuard& operator=(const LMLockGuard&) = delete;

private:
    LMMutex& mutex_;
};

// Holds the mutex for its scope, may let it go and take it again, and waits on a condition
// variable. The waits take no predicate: a lambda would be checked as if it held nothing, so
// callers loop on their condition in their own (checked) body.
class LM_SCOPED_CAPABILITY LMUniqueLock {
public:
    explicit LMUniqueLock(LMMutex& mutex) LM_ACQUIRE(mutex) : lock_(mutex.mutex_) {}
    ~LMUniqueLock() LM_RELEASE() {}
    LMUniqueLock(const LMUniqueLock&) = delete;
    LMUniqueLock& operator=(const LMUniqueLock&) = delete;

    void lock() LM_ACQUIRE() { lock_.lock(); }
    void unlock() LM_RELEASE() { lock_.unlock(); }

    void wait(std::condition_variable& condition) { condition.wait(lock_); }
    // Answers false when `deadline` passed.
    template <class Clock, class Duration>
    bool waitUntil(std::condition_variable& condition, const std::chrono::time_point<Clock, Duration>& deadline)
    {
        return condition.wait_until(lock_, deadline) == std::cv_status::no_timeout;
    }

private:
    std::unique_lock<std::mutex> lock_;
};
