#pragma once
// Actions that do their whole work when they start and are done at once: run alone on a node
// they act inside runAction; inside a sequence they act when the sequence reaches them.

#include "actions/LMFiniteTimeAction.h"

#include "Geometry.h"

class LMActionInstant : public LMFiniteTimeAction {
public:
    // Duration exactly 0.
    bool init() override;

    bool isDone() const override;
    // update(1), which does nothing: the effect happened at start.
    void step(lmTime dt) override;
    void update(lmTime time) override;
    // A copy of itself.
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    LMActionInstant() = default;
};

class LMShow : public LMActionInstant {
public:
    static LMRef<LMShow> action();

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;
    void startWithTarget(LMObject* target) override;

protected:
    LMShow() = default;
};

class LMHide : public LMActionInstant {
public:
    static LMRef<LMHide> action();

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;
    void startWithTarget(LMObject* target) override;

protected:
    LMHide() = default;
};

class LMToggleVisibility : public LMActionInstant {
public:
    static LMRef<LMToggleVisibility> action();

    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;

protected:
    LMToggleVisibility() = default;
};

class LMFlipX : public LMActionInstant {
public:
    static LMRef<LMFlipX> actionWithFlipX(bool flip);
    virtual bool initWithFlipX(bool flip);

    LMRef<LMAction> copy() const override;
    // The opposite flag.
    LMRef<LMFiniteTimeAction> reverse() const override;
    void startWithTarget(LMObject* target) override;

protected:
    LMFlipX() = default;

private:
    bool flipX = false;
};

class LMFlipY : public LMActionInstant {
public:
    static LMRef<LMFlipY> actionWithFlipY(bool flip);
    virtual bool initWithFlipY(bool flip);

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;
    void startWithTarget(LMObject* target) override;

protected:
    LMFlipY() = default;

private:
    bool flipY = false;
};

class LMPlace : public LMActionInstant {
public:
    // Position in points.
    static LMRef<LMPlace> actionWithPosition(Point position);
    virtual bool initWithPosition(Point position);

    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;

protected:
    LMPlace() = default;

private:
    Point position;
};
