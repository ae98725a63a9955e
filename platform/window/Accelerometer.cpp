/*
 * Makes the single shared accelerometer on first use through LMSingleton and passes each reading
 * to the delegate, or drops it when none is set.
 */
#include "Accelerometer.h"

#include "LMSingleton.h"

namespace {

constinit LMSingleton<Accelerometer> gShared;

} // namespace

Accelerometer& Accelerometer::sharedAccelerometer()
{
    return *gShared.instance([] { return LMRef<Accelerometer>::adopt(new Accelerometer); });
}

void Accelerometer::deliver(const Acceleration& acceleration)
{
    if (delegate_)
        delegate_->accelerometerDidAccelerate(this, acceleration);
}
