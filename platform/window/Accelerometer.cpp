#include "Accelerometer.h"

Accelerometer& Accelerometer::sharedAccelerometer()
{
    static Accelerometer accelerometer;
    return accelerometer;
}

void Accelerometer::deliver(const Acceleration& acceleration)
{
    if (delegate_)
        delegate_->accelerometerDidAccelerate(this, acceleration);
}
