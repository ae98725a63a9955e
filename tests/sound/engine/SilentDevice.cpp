// The engine tests need an OpenAL device on machines without sound hardware: choose the silent
// backend unless the caller picked one, before OpenAL first reads its configuration.
#include <cstdlib>

namespace {

const bool kSilentDevice = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();

}  // namespace
