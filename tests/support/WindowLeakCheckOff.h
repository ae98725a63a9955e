#pragma once
// Included once by each test program that opens real windows. The leak checker stops every
// thread of the process to scan it; with the window's display and driver threads alive at exit
// its tracer crashes now and then (a signal inside the tracer, not a leak), so such programs are
// checked for memory faults but not for leaks.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" int __lsan_is_turned_off()
{
    return 1;
}
#endif
#endif
