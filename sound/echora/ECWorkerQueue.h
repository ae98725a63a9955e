#pragma once
// One background thread running posted jobs in order; destruction finishes the queued jobs and
// joins the thread.
#include "LMMutex.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

class ECWorkerQueue {
public:
    ECWorkerQueue();
    ~ECWorkerQueue();
    ECWorkerQueue(const ECWorkerQueue&) = delete;
    ECWorkerQueue& operator=(const ECWorkerQueue&) = delete;

    void addOperation(std::function<void()> job);

private:
    void run();

    LMMutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_ LM_GUARDED_BY(mutex_);
    bool stopping_ LM_GUARDED_BY(mutex_) = false;
    std::thread thread_;  // last, so it starts after the fields it uses
};
