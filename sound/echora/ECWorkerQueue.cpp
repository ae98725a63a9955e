/*
 * Runs queued jobs one at a time, in order, on a single thread; the destructor lets that thread
 * finish every job already queued before it joins.
 */
#include "echora/ECWorkerQueue.h"

ECWorkerQueue::ECWorkerQueue() : thread_([this] { run(); }) {}

ECWorkerQueue::~ECWorkerQueue()
{
    {
        LMLockGuard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void ECWorkerQueue::addOperation(std::function<void()> job)
{
    {
        LMLockGuard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ECWorkerQueue::run()
{
    LMUniqueLock lock(mutex_);
    for (;;) {
        while (!stopping_ && jobs_.empty())
            lock.wait(wake_);
        if (jobs_.empty())
            return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // The lock is released while the job runs, so the job can add more jobs.
        lock.unlock();
        job();
        lock.lock();
    }
}
