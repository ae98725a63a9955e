#include "XErrors.h"

#include "Log.h"

#include <X11/Xlib.h>

#include <mutex>
#include <string>
#include <utility>

namespace {

// The innermost watch of the calling thread.
thread_local XErrorWatch* innermostWatch = nullptr;

// A request about a window that keeps failing would otherwise log at every frame.
constexpr size_t kLoggedErrors = 100;

// The core requests have names in Xlib's table; an extension's request only its numbers.
std::string requestName(Display* display, const XErrorEvent& error)
{
    if (error.request_code >= 128)
        return lmFormat("%d.%d", error.request_code, error.minor_code);
    char name[64] = "";
    XGetErrorDatabaseText(display, "XRequest", std::to_string(error.request_code).c_str(), "", name, sizeof name);
    return lmFormat("%d (%s)", error.request_code, lmLoggable(name).c_str());
}

void logError(Display* display, const XErrorEvent& error)
{
    static std::mutex mutex;
    static LMLogLimit limit(kLoggedErrors);
    const std::lock_guard lock(mutex);
    if (!limit.admit()) {
        if (limit.count() == kLoggedErrors + 1)
            lmLog("X: more errors from the X server; they are no longer logged");
        return;
    }
    char text[128] = "";
    XGetErrorText(display, error.error_code, text, sizeof text);
    lmLog("X: the X server refused request %s with %s (error %d) about resource 0x%lx; the program carries on",
          requestName(display, error).c_str(), lmLoggable(text).c_str(), error.error_code, error.resourceid);
}

} // namespace

struct XErrorReceiver {
    // Called by Xlib with the connection locked: it may neither send requests nor read events.
    static int handle(Display* display, XErrorEvent* error)
    {
        for (XErrorWatch* watch = innermostWatch; watch; watch = watch->outer_) {
            if (watch->display_ == display && error->serial >= watch->firstRequest_) {
                watch->caught_ = true;
                return 0;
            }
        }
        logError(display, *error);
        return 0;
    }
};

void installXErrorHandler()
{
    XSetErrorHandler(XErrorReceiver::handle);
}

XErrorWatch::XErrorWatch(_XDisplay* display)
    : display_(display), firstRequest_(NextRequest(display)), outer_(std::exchange(innermostWatch, this))
{
}

XErrorWatch::~XErrorWatch()
{
    innermostWatch = outer_;
}
