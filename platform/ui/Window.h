#pragma once
// The root of a view tree: it fills the screen, knows which controller's view it shows, and turns
// the display's pointer events into touches delivered to the views under them.

#include "View.h"
#include "window/DisplayBackend.h"

#include <memory>
#include <vector>

class ViewController;

class Window : public View {
public:
    // A window starts hidden; `makeKeyAndVisible` shows it.
    static LMRef<Window> windowWithFrame(const Rect& frame);

    // Retained. When the window is visible, the controller's view is added to it if it is not
    // there yet and the controller is told it appears.
    ViewController* rootViewController() const { return rootViewController_.get(); }
    void setRootViewController(ViewController* controller);

    // Shows the window and makes it the key window (the one that takes keyboard focus and that
    // screens present from).
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const { return keyWindow() == this; }
    // Not retained; null when no window is key or the key window was freed.
    static Window* keyWindow();

    // Delivers one pointer event (location in this window's coordinates): a finger that lands is
    // hit-tested once, and its later phases go to the same view. Touches on a view with an
    // external handler go to that handler instead, in the view's coordinates.
    void sendPointerEvent(const PointerEvent& event);
    // Number of fingers down on this window.
    size_t activeTouchCount() const { return touches_.size(); }
    // Every finger down is cancelled where it went (the observers and the view it landed on),
    // and its later phases go nowhere. An alert or sheet coming on screen calls it; during a
    // delivery the cancels wait until the delivery returns, so no view hears of them from inside
    // its own touch handling.
    void cancelTouches();

    bool isWindow() const override { return true; }

    ~Window() override;

protected:
    Window() = default;
    bool initWithFrame(const Rect& frame) override;

private:
    struct ActiveTouch {
        ViewTouch touch;
        LMRef<View> view;   // the view it landed on (or the external handler's view)
        bool external = false;
        std::vector<LMRef<View>> observers;  // ancestors watching their subtree, innermost first
        LMRef<View> claimedBy;               // the observer that took the touch over
    };

    void routePointerEvent(const PointerEvent& event);
    void touchBegan(const PointerEvent& event);
    std::shared_ptr<ActiveTouch> findTouch(uint64_t id) const;
    bool viewHasTouch(const View* view) const;
    // Shows the touch to the observers; answers false when the view it landed on must not get it.
    bool showObservers(ActiveTouch& active, const PointerEvent& event);
    void deliver(const ActiveTouch& active, const PointerEvent& event);
    void showRootView();

    LMRef<ViewController> rootViewController_;
    // Shared, so a delivery keeps its record while handlers send more events to this window.
    std::vector<std::shared_ptr<ActiveTouch>> touches_;
    int delivering_ = 0;              // nesting of sendPointerEvent
    bool cancelAfterDelivery_ = false;
    uint64_t touchTracker_ = 0;       // the presentation registry's id of cancelTouches
};
