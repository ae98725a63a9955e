/*
 * Pairs a capturing worker thread with the main run loop through awaitingMain_. The worker waits
 * until the last delivery has run, then captures and posts the next picture. The alive_ flag lets
 * posted deliveries outlive the session without touching it.
 */
#include "CameraSession.h"

#include "CaptureSource.h"
#include "foundation/RunLoop.h"

CameraSession::CameraSession(Delivery delivery) : delivery_(std::move(delivery))
{
    // worker_ is the last member, so all the state run() touches exists when the thread starts.
    worker_ = std::thread([this] { run(); });
}

CameraSession::~CameraSession()
{
    *alive_ = false;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

bool CameraSession::waitForDelivery()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stop_ || !awaitingMain_; });
    // Marks the next picture as pending before capture, unless stopping.
    awaitingMain_ = !stop_;
    return !stop_;
}

void CameraSession::run()
{
    const LMRef<RunLoop> main = RunLoop::main();
    std::string error;
    std::unique_ptr<CaptureSource> source = openCaptureSource(error);
    while (waitForDelivery()) {
        LMRef<Image> picture = source ? source->capturePicture(error) : nullptr;
        // A null picture, from a failed capture or a source that never opened, is delivered once
        // with the error and ends the worker.
        const bool last = !picture;
        main->post([this, alive = alive_, picture = std::move(picture), error] {
            if (!*alive)
                return;
            {
                std::lock_guard lock(mutex_);
                awaitingMain_ = false;
            }
            changed_.notify_all();
            delivery_(picture.get(), picture ? std::string() : error);
        });
        if (last)
            return;
    }
}
