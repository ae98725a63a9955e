#pragma once
// Changing the colour of a node that has one (LMRGBAProtocol): to a colour, or by signed
// amounts per channel. Channels are truncated to whole values and kept within 0 to 255.

#include "actions/LMActionInterval.h"

#include "support/lmTypes.h"

#include "gl/GLES.h"

class LMTintTo : public LMActionInterval {
public:
    static LMRef<LMTintTo> actionWithDuration(lmTime duration, GLubyte red, GLubyte green, GLubyte blue);
    virtual bool initWithDuration(lmTime duration, GLubyte red, GLubyte green, GLubyte blue);

    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

protected:
    LMTintTo() = default;
    using LMActionInterval::initWithDuration;

private:
    lmColor3B to_;
    lmColor3B from_;
};

class LMTintBy : public LMActionInterval {
public:
    static LMRef<LMTintBy> actionWithDuration(lmTime duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    virtual bool initWithDuration(lmTime duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

    LMRef<LMAction> copy() const override;
    LMRef<LMFiniteTimeAction> reverse() const override;
    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

protected:
    LMTintBy() = default;
    using LMActionInterval::initWithDuration;

private:
    int16_t deltaR_ = 0, deltaG_ = 0, deltaB_ = 0;
    int16_t fromR_ = 0, fromG_ = 0, fromB_ = 0;
};
