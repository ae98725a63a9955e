#pragma once
// Runs one sketch effect on its own thread and hands the result back to the frame loop.
//
// The job is complete before the thread starts and belongs to the worker from then on; the
// result is written only by the worker and published with a release store of `finished_`, which
// the frame loop reads with an acquire load before it touches the result. The store is also
// signalled under `finishMutex_` to a frame loop that waits for it. No other field is shared
// between the two threads. Main thread only, apart from the thread it starts.

#include "effects/SketchEffects.h"

#include "image/Image.h"

#include "LMMutex.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <optional>
#include <thread>

// What a finished run gives the frame loop.
struct EffectOutcome {
    SketchResult result;
    // The picture as a platform image, converted on the worker; null when the run failed.
    LMRef<Image> picture;
    // The scene's generation when the job was made: a result of an older one is stale.
    uint64_t generation = 0;
};

class EffectWorker {
public:
    EffectWorker() = default;
    EffectWorker(const EffectWorker&) = delete;
    EffectWorker& operator=(const EffectWorker&) = delete;
    // Waits for a run in progress: the thread never outlives the job it reads.
    ~EffectWorker();

    // Starts a run of `job`; false (starting nothing) while another run is in progress.
    bool start(SketchJob job, uint64_t generation);
    // A run was started and its outcome not taken yet.
    bool busy() const { return thread_.joinable(); }
    // Blocks until the run in progress has finished or `deadline` passed; returns at once when
    // no run was started.
    void waitUntilFinished(std::chrono::steady_clock::time_point deadline) const;
    // The run has finished and its outcome waits to be taken.
    bool finished() const { return busy() && finished_.load(std::memory_order_acquire); }
    // The outcome once the run has finished (the thread is joined); empty while it works or
    // when nothing runs.
    std::optional<EffectOutcome> take();

private:
    void run();

    SketchJob job_;
    EffectOutcome outcome_;
    std::atomic<bool> finished_{false};
    mutable LMMutex finishMutex_;
    mutable std::condition_variable finishSignal_;
    std::thread thread_;
};

// The platform image of an effect's picture: 3 channels are opaque R, G, B, 4 channels R, G, B, A
// with straight alpha. Null for anything else.
LMRef<Image> imageOfEffectPicture(const cv::Mat& picture);
