#pragma once
// Runs the camera on a worker thread while the camera screen is shown: opens the capture source,
// then takes pictures one after the other and hands each to the main thread, taking the next
// only once the main thread has had the last, so a slow screen never queues pictures up.

#include "image/Image.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CameraSession {
public:
    // Runs on the main run loop: a picture, or null and why the camera stopped (the last call).
    using Delivery = std::function<void(Image* picture, const std::string& error)>;

    // Starts at once. Made and destroyed on the main thread.
    explicit CameraSession(Delivery delivery);
    // Stops the worker and closes the device; pictures not yet delivered are dropped.
    ~CameraSession();
    CameraSession(const CameraSession&) = delete;
    CameraSession& operator=(const CameraSession&) = delete;

private:
    void run();
    // False once the session is stopping.
    bool waitForDelivery();

    Delivery delivery_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // main thread only
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;           // guarded by mutex_
    bool awaitingMain_ = false;   // guarded by mutex_
    std::thread worker_;
};
