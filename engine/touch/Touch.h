#pragma once
// The touches the GL view hands to the engine: one object per finger, kept from the moment it
// lands until it lifts (its location and phase change in place), the set of touches of one
// event, the event itself, and the interface of whoever receives the view's touches.

#include "Geometry.h"
#include "LMObject.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

enum class TouchPhase : int32_t { Began, Moved, Stationary, Ended, Cancelled };

class Touch : public LMObject {
public:
    // A touch that has just landed at `location` in `view` (the view's coordinates, y down).
    static LMRef<Touch> touchInView(LMObject* view, Point location, double timestamp = 0);

    Point locationInView() const { return location_; }
    Point previousLocationInView() const { return previousLocation_; }
    // Moves the touch: the current location becomes the previous one.
    void moveTo(Point location, double timestamp);
    TouchPhase phase() const { return phase_; }
    void setPhase(TouchPhase phase) { phase_ = phase; }
    uint32_t tapCount() const { return tapCount_; }
    void setTapCount(uint32_t count) { tapCount_ = count; }
    double timestamp() const { return timestamp_; }
    LMObject* view() const { return view_.get(); }

protected:
    Touch() = default;

private:
    Point location_;
    Point previousLocation_;
    TouchPhase phase_ = TouchPhase::Began;
    uint32_t tapCount_ = 1;
    double timestamp_ = 0;
    LMRef<LMObject> view_;
};

// An unordered set of touches with a stable iteration order (insertion order); it retains them.
class TouchSet {
public:
    TouchSet() = default;
    TouchSet(std::initializer_list<Touch*> touches);

    uint64_t count() const { return touches_.size(); }
    bool empty() const { return touches_.empty(); }
    bool containsObject(const Touch* touch) const;
    // Any member, or null when empty.
    Touch* anyObject() const { return touches_.empty() ? nullptr : touches_.front().get(); }
    // Adding a member twice keeps one.
    void addObject(Touch* touch);
    void removeObject(const Touch* touch);
    void removeAllObjects() { touches_.clear(); }

    auto begin() const { return touches_.begin(); }
    auto end() const { return touches_.end(); }

private:
    std::vector<LMRef<Touch>> touches_;
};

// One touch event: every touch currently on the screen.
struct TouchEvent {
    double timestamp = 0;
    TouchSet allTouches;
};

// Receiver of the GL view's touches; the touches set holds those that changed.
class EAGLTouchDelegate {
public:
    virtual void touchesBegan(const TouchSet& touches, TouchEvent* event) = 0;
    virtual void touchesMoved(const TouchSet& touches, TouchEvent* event) = 0;
    virtual void touchesEnded(const TouchSet& touches, TouchEvent* event) = 0;
    virtual void touchesCancelled(const TouchSet& touches, TouchEvent* event) = 0;

protected:
    ~EAGLTouchDelegate() = default;
};
