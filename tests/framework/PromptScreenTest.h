#pragma once
// A host for the framework's prompt screens in one test: the fresh process of FrameworkTest, a
// main loop on a hand-driven clock (timers, animations and transitions read it), the host's key
// window with a root screen, analytics collection on, and helpers that press a screen's buttons.

#include "FrameworkTestEnvironment.h"
#include "FrameworkScreens.h"
#include "prompts/PromptBackdrop.h"

#include "app/Application.h"
#include "ui/Button.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class PromptScreenTest : public FrameworkTest {
protected:
    class HostDelegate : public ApplicationDelegate {};

    PromptScreenTest()
    {
        Application::sharedApplication().setDelegate(LMRef<ApplicationDelegate>::adopt(new HostDelegate));
        RunLoop::purgeMain();
        RunLoop::main()->setClock(clock_);
        window_->setRootViewController(root_.get());
        window_->makeKeyAndVisible();
        EventSink::analytics().setCollectionEnabled(true);
    }
    ~PromptScreenTest() override
    {
        // Fades and transitions still running hold their views until they end.
        advance(1);
        PromptBackdrop::purge();
        RunLoop::main()->runUntilIdle();
    }

    // Moves the clock on and runs one turn.
    void advance(double seconds)
    {
        clock_->advance(seconds);
        RunLoop::main()->runOnce();
    }

    // A scene of the framework's storyboards, as the screen class it must be.
    template <class Screen>
    static LMRef<Screen> scene(const char* storyboard, const char* identifier)
    {
        return lmDynamicCast<Screen>(instantiateFrameworkScene(storyboard, identifier));
    }

    // Presents `screen` on the root screen and lets the transition end.
    void present(ViewController& screen)
    {
        root_->presentViewController(&screen, true);
        advance(ViewController::kTransitionDuration);
    }

    // The button of that title in `screen`'s view, or null.
    static Button* button(ViewController& screen, const std::string& title)
    {
        return findButton(screen.view(), title);
    }
    // Taps the button of that title; fails the test when the screen has none.
    static void press(ViewController& screen, const std::string& title)
    {
        Button* found = button(screen, title);
        ASSERT_NE(found, nullptr) << "no button \"" << title << "\"";
        found->sendActionsForControlEvents(kControlEventTouchUpInside);
    }

    static std::vector<std::string> analyticsEvents()
    {
        std::vector<std::string> names;
        for (const EventSink::Event& event : EventSink::analytics().events())
            names.push_back(event.name);
        return names;
    }

    // Counts posts of `name`, running `check` in each.
    void countPosts(const char* name, std::function<void()> check = {})
    {
        observers_.push_back(NotificationCenter::defaultCenter()->addObserver(name, nullptr, [this, check](const Notification&) {
            ++posts_;
            if (check)
                check();
        }));
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(50);
    LMRef<Window> window_ = Window::windowWithFrame(RectMake(0, 0, 320, 480));
    LMRef<ViewController> root_ = ViewController::viewController();
    int posts_ = 0;

private:
    static Button* findButton(View* view, const std::string& title)
    {
        if (view->viewKind() == ViewKind::Button) {
            auto* candidate = static_cast<Button*>(view);
            if (candidate->currentTitle() == title)
                return candidate;
        }
        for (const LMRef<View>& subview : view->subviews()) {
            if (Button* found = findButton(subview.get(), title))
                return found;
        }
        return nullptr;
    }

    std::vector<ObserverToken> observers_;
};
