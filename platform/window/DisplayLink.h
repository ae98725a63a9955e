#pragma once
// Calls its target in step with the display's refresh (60 Hz), every `frameInterval` refreshes,
// from the main run loop.

#include "LMObject.h"
#include "foundation/RunLoop.h"

#include <cstdint>
#include <functional>

class DisplayLink : public LMObject {
public:
    using Callback = std::function<void(DisplayLink&)>;

    static constexpr double kRefreshInterval = 1.0 / 60;

    static LMRef<DisplayLink> create(Callback callback);

    // Refreshes between calls; values below 1 are taken as 1.
    void setFrameInterval(int64_t frames);
    int64_t frameInterval() const { return frameInterval_; }

    // Starts the calls on the run loop; the run loop holds the link until it is invalidated.
    void addToRunLoop(RunLoop& runLoop);
    // Stops the calls for good.
    void invalidate();
    bool isValid() const { return valid_; }

    // Time of the last call, on the run loop's clock.
    double timestamp() const { return timestamp_; }

private:
    DisplayLink() = default;
    ~DisplayLink() override;

    void scheduleOn(RunLoop& runLoop);

    Callback callback_;
    int64_t frameInterval_ = 1;
    LMRef<Timer> timer_;
    RunLoop* runLoop_ = nullptr;
    double timestamp_ = 0;
    bool valid_ = true;
};
