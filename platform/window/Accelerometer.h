#pragma once
// The device's accelerometer: one shared instance with one delegate. Readings come from the
// backend (or from code, headless) through `deliver`.

#include "LMObject.h"

struct Acceleration {
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;
};

class Accelerometer;

class AccelerometerDelegate {
public:
    virtual void accelerometerDidAccelerate(Accelerometer* accelerometer, const Acceleration& acceleration) = 0;

protected:
    ~AccelerometerDelegate() = default;
};

class Accelerometer : public LMObject {
public:
    // Made on first use; lives for the rest of the process.
    static Accelerometer& sharedAccelerometer();

    // Not retained: a delegate clears itself before it goes away.
    void setDelegate(AccelerometerDelegate* delegate) { delegate_ = delegate; }
    AccelerometerDelegate* delegate() const { return delegate_; }

    // Seconds between readings the delegate wants.
    void setUpdateInterval(double seconds) { updateInterval_ = seconds; }
    double updateInterval() const { return updateInterval_; }

    // Hands a reading to the delegate, if there is one.
    void deliver(const Acceleration& acceleration);

private:
    Accelerometer() = default;

    AccelerometerDelegate* delegate_ = nullptr;
    double updateInterval_ = 0.1;
};
