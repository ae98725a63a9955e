// The effect worker's hand-off, alone and inside the scene while the main thread keeps changing
// what the next run will use (run under ThreadSanitizer too).

#include "SceneFixture.h"
#include "HangLimit.h"

#include <chrono>
#include <thread>

namespace {

// A small uniform job: a 32 by 48 grey snapshot with paper of the same size, so a run finishes
// quickly.
SketchJob greyJob(int effect)
{
    SketchJob job;
    job.snapshot = cv::Mat(48, 32, CV_8UC4, cv::Scalar(128, 128, 128, 255));
    job.paper = cv::Mat(48, 32, CV_8UC3, cv::Scalar(240, 230, 220));
    job.effect = effect;
    return job;
}

// Polls take() every millisecond until kHangLimit; no outcome means the run hung.
std::optional<EffectOutcome> waitFor(EffectWorker& worker)
{
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::optional<EffectOutcome> outcome = worker.take())
            return outcome;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

TEST(EffectWorker, OneRunAtATimeAndItsOutcomeIsTakenOnce)
{
    EffectWorker worker;
    EXPECT_FALSE(worker.take()) << "nothing runs";
    // The number passed to start comes back as the outcome's generation; while a run is busy,
    // start refuses a second job.
    ASSERT_TRUE(worker.start(greyJob(kEffectBlurDodgePencil), 41));
    EXPECT_TRUE(worker.busy());
    EXPECT_FALSE(worker.start(greyJob(kEffectEdges), 42));
    std::optional<EffectOutcome> outcome = waitFor(worker);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(worker.busy());
    EXPECT_EQ(outcome->generation, 41u);
    ASSERT_TRUE(outcome->result.ok) << outcome->result.error;
    ASSERT_TRUE(outcome->picture);
    EXPECT_EQ(outcome->picture->pixelWidth(), 32);
    EXPECT_EQ(outcome->picture->pixelHeight(), 48);
    // An outcome is handed out only once, and after that the worker takes a new job.
    EXPECT_FALSE(worker.take());
    EXPECT_TRUE(worker.start(greyJob(kEffectEdges), 42));
}

TEST(EffectWorker, AFailedRunComesBackWithItsReasonAndNoPicture)
{
    EffectWorker worker;
    SketchJob job = greyJob(kEffectBlurDodgePencil);
    // An empty snapshot makes the run fail, with a reason and without a picture.
    job.snapshot = cv::Mat();
    ASSERT_TRUE(worker.start(std::move(job), 1));
    std::optional<EffectOutcome> outcome = waitFor(worker);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->result.ok);
    EXPECT_FALSE(outcome->result.error.empty());
    EXPECT_FALSE(outcome->picture);
}

TEST(EffectWorker, AWaitEndsWhenTheRunHasFinishedOrAtItsDeadline)
{
    EffectWorker worker;
    SketchJob job = greyJob(kEffectBlurDodgePencil);
    // A large snapshot keeps the run busy long enough for a wait that ends at once to return
    // before it is done.
    job.snapshot = cv::Mat(3000, 2000, CV_8UC4, cv::Scalar(128, 128, 128, 255));
    job.paper = cv::Mat();
    ASSERT_TRUE(worker.start(std::move(job), 7));
    // A deadline of now returns at once; the next wait, up to kHangLimit, returns when the run is
    // done.
    worker.waitUntilFinished(std::chrono::steady_clock::now());
    EXPECT_FALSE(worker.take()) << "a six-megapixel run is not over yet";
    worker.waitUntilFinished(std::chrono::steady_clock::now() + kHangLimit);
    std::optional<EffectOutcome> outcome = worker.take();
    ASSERT_TRUE(outcome) << "the wait ended before the run";
    EXPECT_EQ(outcome->generation, 7u);
}

class EffectWorkerSceneTest : public SceneFixture {};

TEST_F(EffectWorkerSceneTest, PaperAndParametersChangeWhileTheWorkerRuns)
{
    start();
    Slider* blur = nullptr;
    // Each round switches the paper between 3 and 22, sets the blur to 3 plus the round and moves
    // the effect, while a run may still be reading the previous job.
    for (int round = 0; round < 12; ++round) {
        frame();
        // Changes the main thread makes while a run may be reading its job.
        layer_->changePaper(round % 2 ? 3 : 22);
        blur = layer_->panel(1)->slider("blurRadius");
        blur->setValue(static_cast<float>(3 + round));
        blur->sendActionsForControlEvents(kControlEventValueChanged);
        layer_->setCurrentSketchEffect(round % kSketchEffectCount);
        frame();
    }
    ASSERT_TRUE(waitForSketch());
    // The last round, 11, leaves effect 11 mod kSketchEffectCount and blur 3 + 11 = 14, both in
    // force once the final sketch has arrived.
    EXPECT_EQ(layer_->currentSketchEffect(), 11 % kSketchEffectCount);
    EXPECT_EQ(layer_->parameters().blurVal, 14);
}

} // namespace
