#include "scene/EffectWorker.h"

#include "effects/ImageConversions.h"

EffectWorker::~EffectWorker()
{
    if (thread_.joinable())
        thread_.join();
}

bool EffectWorker::start(SketchJob job, uint64_t generation)
{
    if (busy())
        return false;
    job_ = std::move(job);
    outcome_ = EffectOutcome{};
    outcome_.generation = generation;
    finished_.store(false, std::memory_order_relaxed);
    // Everything above happens before the thread's first instruction.
    thread_ = std::thread(&EffectWorker::run, this);
    return true;
}

void EffectWorker::run()
{
    outcome_.result = runSketchEffect(job_);
    if (outcome_.result.ok)
        outcome_.picture = imageOfEffectPicture(outcome_.result.picture);
    // The run's inputs are not needed any more: let the snapshot and the paper go now.
    job_ = SketchJob{};
    // Under the lock, so a waiter cannot miss it between its check and its wait.
    LMLockGuard lock(finishMutex_);
    finished_.store(true, std::memory_order_release);
    finishSignal_.notify_all();
}

void EffectWorker::waitUntilFinished(std::chrono::steady_clock::time_point deadline) const
{
    if (!busy())
        return;
    LMUniqueLock lock(finishMutex_);
    while (!finished_.load(std::memory_order_acquire) && lock.waitUntil(finishSignal_, deadline)) {
    }
}

std::optional<EffectOutcome> EffectWorker::take()
{
    if (!finished())
        return std::nullopt;
    thread_.join();
    return std::move(outcome_);
}

LMRef<Image> imageOfEffectPicture(const cv::Mat& picture)
{
    if (picture.channels() == 4)
        return UIImageFromIplImageWithAlpha(picture);
    return UIImageFromIplImage(picture);
}
