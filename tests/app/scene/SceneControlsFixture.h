#pragma once
// The scene fixture with the user's hands: pressing the on-canvas buttons, moving panel
// controls, answering the question on screen, and letting the virtual clock run.

#include "SceneFixture.h"

#include "services/DevicePermissions.h"
#include "ui/PresentationRegistry.h"

class SceneControlsFixture : public SceneFixture {
protected:
    void TearDown() override
    {
        SceneFixture::TearDown();
        PresentationRegistry::shared().clear();
        // A press that asked for a permission leaves its answering thread: joined here.
        DevicePermissions::shared().reset();
    }

    void press(const char* button)
    {
        auto* control = dynamic_cast<Control*>(layer_->buttonWrapper(button)->uiItem());
        ASSERT_TRUE(control) << button;
        control->sendActionsForControlEvents(kControlEventTouchUpInside);
    }

    void moveSlider(int panel, const char* outlet, float value)
    {
        Slider* slider = layer_->panel(panel)->slider(outlet);
        ASSERT_TRUE(slider) << panel << " " << outlet;
        slider->setValue(value);
        slider->sendActionsForControlEvents(kControlEventValueChanged);
    }

    void flipSplit(int panel, bool on)
    {
        Switch* split = layer_->panel(panel)->splitScreen();
        split->setOn(on);
        split->sendActionsForControlEvents(kControlEventValueChanged);
    }

    // The alert or sheet on top, if any.
    PendingPresentation* question() const { return PresentationRegistry::shared().top(); }
    size_t questionCount() const { return PresentationRegistry::shared().count(); }
    bool answer(size_t index) { return PresentationRegistry::shared().answerTop(index); }

    // Turns the run loop (frames and timers) until its clock has moved on by `seconds`.
    void runFor(double seconds) { RunLoop::main()->runUntilDate(RunLoop::main()->now() + seconds); }
    // Past the 0.6 s lock of the last switch.
    void waitOutSwitchLock() { runFor(HelloWorld::kSwipeLock + 0.05); }
};
