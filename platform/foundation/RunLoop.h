#pragma once
// The main thread's run loop: work posted for the next turn, one-shot and repeating timers,
// hooks that run once at the end of a turn, and outside sources of events (a window's connection)
// that it sleeps on together with its timers.

#include "Clock.h"
#include "LMObject.h"
#include "LMMutex.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <poll.h>

class RunLoop;

// A timer scheduled on a run loop. The run loop holds the timer while it is valid, so a caller
// may drop its reference and the timer still fires; `invalidate` is the one way to cancel it.
// A one-shot timer invalidates itself just before its call. A repeating timer fires at most
// once per turn and never catches up: after a late fire the next one is an interval later.
class Timer : public LMObject {
public:
    using Callback = std::function<void(Timer&)>;

    // Seconds between fires of a repeating timer; a change applies from the next fire on.
    double interval() const { return interval_.load(std::memory_order_acquire); }
    void setInterval(double seconds);

    // When the timer fires next, on its run loop's clock. Change it on the loop's thread (post
    // the change from elsewhere): a loop already asleep keeps its old wake-up time.
    double fireDate() const { return fireDate_.load(std::memory_order_acquire); }
    void setFireDate(double date) { fireDate_.store(date, std::memory_order_release); }

    bool repeats() const { return repeats_; }
    bool isValid() const { return valid_.load(std::memory_order_acquire); }

    // A timer's call counts as a visible change (see VisibleChanges.h) unless the timer says
    // otherwise: one that only paces drawing (a display link, a window's tick), or one whose call
    // notes what it changes itself, so that firing with nothing to show draws no frame.
    void setCountsAsVisibleChange(bool counts) { countsAsVisibleChange_ = counts; }
    bool countsAsVisibleChange() const { return countsAsVisibleChange_; }

    // Stops the timer for good and lets the run loop drop it; safe from inside any callback,
    // its own included, and from other threads.
    void invalidate() { valid_.store(false, std::memory_order_release); }

    // Shorter intervals are raised to this, so a zero-interval repeating timer cannot spin.
    static constexpr double kMinimumInterval = 0.0001;

private:
    friend class RunLoop;
    Timer(double interval, bool repeats, Callback callback);

    std::atomic<double> interval_;
    std::atomic<double> fireDate_{0};
    std::atomic<bool> valid_{true};
    const bool repeats_;
    bool countsAsVisibleChange_ = true;
    uint64_t sequence_ = 0;  // scheduling order, to break ties between equal fire dates
    Callback callback_;  // called on the loop's thread only; freed with the timer
};

class RunLoop : public LMObject {
public:
    // The main thread's loop, made on first use with the system clock; any thread may ask. The
    // reference stays valid through a purge on another thread: the purged loop refuses work.
    static LMRef<RunLoop> main();
    // Ends the main loop: its timers are invalidated, work waiting in it is dropped without
    // running, and later posts to it are refused. The next `main()` makes a fresh loop.
    static void purgeMain();

    explicit RunLoop(std::shared_ptr<Clock> clock = std::make_shared<SystemClock>());
    ~RunLoop() override;

    // Replaces the clock; pending timers keep their distance from now.
    void setClock(std::shared_ptr<Clock> clock);
    double now() const;

    // Runs `work` in the next turn, in posting order. Safe from any thread; wakes a sleeping loop.
    // An ended loop refuses it with a log line and answers false; `work` is then destroyed on
    // the calling thread without running.
    bool post(std::function<void()> work);

    // An outside source of events: `ready` runs in the turn after `fd` became readable, or after
    // `pending` (asked before each sleep; may be null) answered true, for events the source
    // already took off its descriptor. The loop thread's own: add and remove it there. Answers
    // the id that removes it.
    uint64_t addSource(int fd, std::function<bool()> pending, std::function<void()> ready);
    void removeSource(uint64_t id);
    // Sources added and not removed yet (the loop thread's, like the sources).
    size_t sourceCount() const { return sources_.size(); }

    // Schedules a timer that first fires `interval` seconds from now.
    LMRef<Timer> scheduleTimer(double interval, bool repeats, Timer::Callback callback);

    // Runs `hook` once at the end of the current turn (or of the next one when no turn is
    // running). Hooks added by a hook run at the end of the following turn. Safe from any thread;
    // refused like `post` by an ended loop.
    bool performAtEndOfTurn(std::function<void()> hook);

    // One turn: the work posted before the turn began, then the sources that have events (looked
    // at without waiting), then every due timer once (by fire date), then the end-of-turn hooks.
    // Answers whether anything ran. Never sleeps.
    bool runOnce();
    // Turns until nothing is posted, due or waiting for the end of a turn. Never sleeps.
    void runUntilIdle();
    // Turns, sleeping until the next timer or posted work in between, until `done` answers true
    // (checked after every turn) or `stop` is called. With a manual clock the loop advances the
    // clock to the next timer instead of sleeping, and returns when there is nothing left to wait
    // for. Answers whether `done` became true.
    bool runUntil(const std::function<bool()>& done);
    // Turns until the clock reaches `date` (a value of `now()`), sleeping in between.
    void runUntilDate(double date);
    // Makes the running `runUntil` return after its current turn. Safe from any thread.
    void stop();

    // Fire date of the earliest valid timer, or +infinity.
    double nextTimerDate() const;

    // Turns run so far: each time the loop woke, plus the turns its callers ran themselves.
    uint64_t turnCount() const { return turns_; }

private:
    using WorkList = std::vector<std::function<void()>>;
    // The two lists of waiting work: posted work, and the hooks run at the end of a turn.
    enum class Queue { Posted, EndOfTurn };
    WorkList& waiting(Queue queue) LM_REQUIRES(mutex_) { return queue == Queue::Posted ? posted_ : endOfTurn_; }

    // Adds to `queue` unless the loop has ended.
    bool enqueue(Queue queue, std::function<void()> work);
    void end();
    bool hasReadyWork(double now) const LM_REQUIRES(mutex_);
    // Runs what `pending` held when called; `spare` lends and keeps the storage.
    bool runQueued(Queue queue, WorkList& spare);
    bool fireDueTimers();
    bool runReadySources();
    // Marks the sources that have events, queued already or on their descriptors, without waiting.
    void lookAtSources();
    // Marks the sources that have events queued already; answers whether any has.
    bool takePendingSources();
    // Sleeps on the sources' descriptors and the wake-up descriptor for at most `seconds` (0:
    // only looks; infinite: no limit), then marks the sources that became readable.
    void pollDescriptors(double seconds);
    // A turn of `runOnce`, once the sources were looked at.
    bool turn();
    // Interrupts a sleep; the caller holds the lock and found the loop asleep.
    void wake() const LM_REQUIRES(mutex_);
    // Moves the invalidated timers out of the list into `droppedTimers_`; the caller lets go of
    // them with `releaseDroppedTimers` once unlocked, since a timer's last hold ends what its
    // callback kept, and those ends may post to this loop or wait for a thread that does.
    void takeInvalidTimers() LM_REQUIRES(mutex_);
    void releaseDroppedTimers();
    // Sleeps (or advances a manual clock) until `limit`, the next timer, posted work, a source's
    // event or stop.
    // Answers false when a manual clock has nothing to advance to.
    bool waitForWork(double limit);
    bool takeStopRequest();

    mutable LMMutex mutex_;
    std::shared_ptr<Clock> clock_ LM_GUARDED_BY(mutex_);
    const int wakeDescriptor_;  // an eventfd: readable once another thread wants the loop awake
    bool sleeping_ LM_GUARDED_BY(mutex_) = false;
    WorkList posted_ LM_GUARDED_BY(mutex_);
    WorkList endOfTurn_ LM_GUARDED_BY(mutex_);
    std::vector<LMRef<Timer>> timers_ LM_GUARDED_BY(mutex_);
    // Spare storage for one turn's lists, so that a steady loop allocates nothing.
    struct DueTimer {
        double fireDate;  // read once, so that sorting sees stable keys
        LMRef<Timer> timer;
    };
    std::vector<DueTimer> dueTimers_;
    std::vector<LMRef<Timer>> droppedTimers_;
    WorkList runningWork_;
    WorkList runningHooks_;
    struct Source {
        uint64_t id;
        int fd;
        std::function<bool()> pending;
        std::function<void()> ready;
        bool isReady = false;
    };
    // The loop thread's own, like the descriptors it polls (kept to allocate nothing per sleep).
    std::vector<Source> sources_;
    std::vector<pollfd> polled_;
    uint64_t sourcesAdded_ = 0;
    uint64_t turns_ = 0;
    bool stopRequested_ LM_GUARDED_BY(mutex_) = false;
    bool ended_ LM_GUARDED_BY(mutex_) = false;
    uint64_t timersScheduled_ LM_GUARDED_BY(mutex_) = 0;
};
