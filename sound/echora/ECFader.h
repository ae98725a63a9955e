#pragma once
// Runs a property modifier over a duration from the scheduler's per-frame update: each frame
// passes elapsed / duration to `modify`, and the step that reaches 1 is the last. Main thread only.
#include "echora/ECPropertyModifier.h"

#include "scheduling/LMScheduler.h"

class ECFader : public LMUpdatable {
public:
    // Applies the start value now and schedules the fade; the scheduler keeps the fader until
    // it ends. A duration of 0 or less ends on the first frame.
    static LMRef<ECFader> fade(ECPropertyModifier* modifier, lmTime duration);

    // Ends the fade where it stands; the modifier and with it the target are let go.
    void stop();
    bool isRunning() const { return modifier_ != nullptr; }
    lmTime elapsed() const { return elapsed_; }

    void update(lmTime dt) override;

protected:
    ECFader() = default;

private:
    // The modifier is the target's last holder: its owner let it go mid-fade.
    bool targetAbandoned() const;

    LMRef<ECPropertyModifier> modifier_;
    lmTime duration_ = 0;
    lmTime elapsed_ = 0;
};
