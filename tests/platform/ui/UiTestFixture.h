#pragma once
// The views' world for one test: a fresh main run loop on a hand-driven clock (animations and
// transitions read it), an empty presentation registry, and helpers that put fingers on a window.

#include "foundation/RunLoop.h"
#include "ui/PresentationRegistry.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <memory>

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::purgeMain();
        RunLoop::main().setClock(clock);
        PresentationRegistry::shared().clear();
    }
    void TearDown() override
    {
        RunLoop::main().runUntilIdle();
        PresentationRegistry::shared().clear();
        RunLoop::purgeMain();
    }

    // Moves the clock on and runs one turn (due timers, then the end-of-turn layout).
    void advance(double seconds)
    {
        clock->advance(seconds);
        RunLoop::main().runOnce();
    }
    void turn() { RunLoop::main().runOnce(); }

    // A visible key window of the phone's size.
    LMRef<Window> makeWindow()
    {
        LMRef<Window> window = Window::windowWithFrame(RectMake(0, 0, 320, 480));
        window->makeKeyAndVisible();
        return window;
    }

    static void finger(Window& window, PointerEvent::Phase phase, Point location, uint64_t id = 1)
    {
        PointerEvent event;
        event.phase = phase;
        event.id = id;
        event.location = location;
        window.sendPointerEvent(event);
    }
    // Down at `from`, moved to each of `path`, up at the last point.
    static void drag(Window& window, Point from, std::initializer_list<Point> path, uint64_t id = 1)
    {
        finger(window, PointerEvent::Phase::Began, from, id);
        Point last = from;
        for (const Point& p : path) {
            finger(window, PointerEvent::Phase::Moved, p, id);
            last = p;
        }
        finger(window, PointerEvent::Phase::Ended, last, id);
    }
    static void tap(Window& window, Point at, uint64_t id = 1) { drag(window, at, {}, id); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(100);
};
