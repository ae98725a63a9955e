#pragma once
// Included once by each test program that opens real windows, or runs the whole program in its
// own process (the headless road). The leak checker stops every thread of the process to scan it;
// with a display's or the GL driver's threads still ending at exit its tracer crashes now and then
// (a signal inside the tracer, not a leak), so such programs are checked for memory faults but not
// for leaks.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" int __lsan_is_turned_off()
{
    return 1;
}
#endif
#endif
