/*
 * Keeps a layer's touch and accelerometer registration in step with two flags and with whether the
 * node runs. onEnter registers for touches, onEnterTransitionDidFinish takes the accelerometer,
 * and onExit drops both. Each setter applies a change at once only while running, leaving it
 * otherwise to those hooks. Registrations are made, and dropped, before the base class's hooks
 * run.
 */
#include "scenes/LMLayer.h"

#include "director/LMDirector.h"
#include "touch/LMTouchDispatcher.h"

#include "Log.h"

LMRef<LMLayer> LMLayer::node()
{
    return lmInit(new LMLayer, [](LMLayer& layer) { return layer.init(); });
}

bool LMLayer::init()
{
    if (!LMNode::init())
        return false;
    setAnchorPoint({0.5, 0.5});
    setContentSize(LMDirector::sharedDirector()->winSize());
    setIsRelativeAnchorPoint(false);
    isTouchEnabled_ = false;
    isAccelerometerEnabled_ = false;
    return true;
}

LMLayer::~LMLayer()
{
    // Also on destruction, so the accelerometer is not left pointing at a destroyed layer.
    resignAccelerometerDelegate();
}

void LMLayer::registerWithTouchDispatcher()
{
    LMTouchDispatcher::sharedDispatcher()->addStandardDelegate(this, 0);
}

void LMLayer::setIsTouchEnabled(bool enabled)
{
    // An unchanged flag returns early, so touches are not registered twice.
    if (enabled == isTouchEnabled_)
        return;
    isTouchEnabled_ = enabled;
    if (!isRunning())
        return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        LMTouchDispatcher::sharedDispatcher()->removeDelegate(this);
}

void LMLayer::setIsAccelerometerEnabled(bool enabled)
{
    if (enabled == isAccelerometerEnabled_)
        return;
    isAccelerometerEnabled_ = enabled;
    if (!isRunning())
        return;
    if (enabled)
        becomeAccelerometerDelegate();
    else
        resignAccelerometerDelegate();
}

void LMLayer::becomeAccelerometerDelegate()
{
    Accelerometer::sharedAccelerometer().setDelegate(this);
}

void LMLayer::resignAccelerometerDelegate()
{
    Accelerometer& accelerometer = Accelerometer::sharedAccelerometer();
    if (accelerometer.delegate() == this)
        accelerometer.setDelegate(nullptr);
}

void LMLayer::onEnter()
{
    if (isTouchEnabled_)
        registerWithTouchDispatcher();
    LMNode::onEnter();
}

void LMLayer::onEnterTransitionDidFinish()
{
    if (isAccelerometerEnabled_)
        becomeAccelerometerDelegate();
    LMNode::onEnterTransitionDidFinish();
}

void LMLayer::onExit()
{
    if (isTouchEnabled_)
        LMTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    if (isAccelerometerEnabled_)
        resignAccelerometerDelegate();
    LMNode::onExit();
}

bool LMLayer::lmTouchBegan(Touch*, TouchEvent*)
{
    LMAssert(false, "Layer#lmTouchBegan override me");
    return true;
}
