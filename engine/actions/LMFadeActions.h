#pragma once
// Changing the opacity of a node that has one (LMRGBAProtocol). Results are truncated to whole
// values and kept within 0 to 255, also when an ease overshoots.

#include "actions/LMActionInterval.h"

#include "gl/GLES.h"

class LMFadeIn : public LMActionInterval {
public:
    static LMRef<LMFadeIn> actionWithDuration(lmTime duration);

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;
    void update(lmTime time) override;

protected:
    LMFadeIn() = default;
};

class LMFadeOut : public LMActionInterval {
public:
    static LMRef<LMFadeOut> actionWithDuration(lmTime duration);

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;
    void update(lmTime time) override;

protected:
    LMFadeOut() = default;
};

class LMFadeTo : public LMActionInterval {
public:
    static LMRef<LMFadeTo> actionWithDuration(lmTime duration, GLubyte opacity);
    virtual bool initWithDuration(lmTime duration, GLubyte opacity);

    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

protected:
    LMFadeTo() = default;
    using LMActionInterval::initWithDuration;

private:
    GLubyte toOpacity_ = 0;
    GLubyte fromOpacity_ = 0;
};

// A colour channel or opacity from a computed value: truncated toward zero, then held within
// 0 to 255 (a value out of range would otherwise wrap round).
GLubyte lmColorByte(float value);

class LMRGBAProtocol;
// The colour and opacity of an action's target; a target without them fails an assertion.
LMRGBAProtocol* lmColorTarget(LMObject* target);
