/*
 * Sends one Notify call to the desktop's notification service over a fresh user session-bus
 * connection and reads back the id the service assigns. BusRef ties each sd-bus connection and
 * message to a scope, so every early return unrefs whatever was made so far. failed() turns a
 * negative sd-bus result into a reason string. The body passes through desktopNotificationBodyText
 * before it is appended, so markup characters arrive as entities.
 */
#include "DesktopNotifications.h"

#include "foundation/Utf8.h"

#include <systemd/sd-bus.h>

#include <cstring>

namespace {

// In the Notify call, an expire_timeout of -1 leaves the display time to the service, and a
// replaces_id of 0 asks for a new notification rather than replacing one.
constexpr int32_t kServerChoosesExpiry = -1;
constexpr uint32_t kNewNotification = 0;

// Owns one sd-bus object of type T for the scope.
template <typename T, T* (*Unref)(T*)>
class BusRef {
public:
    BusRef() = default;
    // object_ stays null until an sd-bus call stores an object through out(), so a scope that
    // never got one unrefs nothing.
    ~BusRef()
    {
        if (object_)
            Unref(object_);
    }
    // Copying is deleted so that two BusRefs can never unref the same object.
    BusRef(const BusRef&) = delete;
    BusRef& operator=(const BusRef&) = delete;
    T** out() { return &object_; }
    T* get() const { return object_; }

private:
    T* object_ = nullptr;
};

using Bus = BusRef<sd_bus, sd_bus_flush_close_unref>;
using Message = BusRef<sd_bus_message, sd_bus_message_unref>;

void setReason(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
}

// True, with the reason, when an sd-bus function answered an error.
bool failed(int result, const char* what, std::string* reason)
{
    if (result >= 0)
        return false;
    // sd-bus answers a negative errno, so -result is what strerror expects. For example, -2 gives
    // "what: No such file or directory".
    setReason(reason, std::string(what) + ": " + std::strerror(-result));
    return true;
}

// Notify(app_name s, replaces_id u, app_icon s, summary s, body s, actions as, hints a{sv}, expire_timeout i)
int appendNotifyArguments(sd_bus_message* call, const DesktopNotification& notification)
{
    // Each 0 fills a container with its element count: the first gives an empty actions array and
    // the second an empty hints dictionary.
    return sd_bus_message_append(call, "susssasa{sv}i", notification.appName.c_str(), kNewNotification, "",
                                 notification.summary.c_str(), desktopNotificationBodyText(notification.body).c_str(),
                                 0, 0, kServerChoosesExpiry);
}

} // namespace

std::string desktopNotificationBodyText(const std::string& text)
{
    std::string escaped;
    // Decoding first means only whole code points are compared and each is re-encoded by
    // appendUtf8. For example, "a<b" becomes "a&lt;b".
    for (const char32_t code : decodeUtf8(text)) {
        switch (code) {
        case U'&': escaped += "&amp;"; break;
        case U'<': escaped += "&lt;"; break;
        case U'>': escaped += "&gt;"; break;
        default: appendUtf8(escaped, code);
        }
    }
    return escaped;
}

std::optional<uint32_t> showDesktopNotification(const DesktopNotification& notification, std::string* reason)
{
    Bus bus;
    if (failed(sd_bus_open_user(bus.out()), "no session bus", reason))
        return std::nullopt;
    Message call;
    if (failed(sd_bus_message_new_method_call(bus.get(), call.out(), kDesktopNotificationsService, kDesktopNotificationsPath,
                                              kDesktopNotificationsInterface, "Notify"),
               "cannot make the call", reason)
        || failed(appendNotifyArguments(call.get(), notification), "cannot make the call", reason))
        return std::nullopt;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    Message reply;
    // sd_bus_call takes microseconds, so 5 seconds becomes 5,000,000.
    constexpr auto timeout = static_cast<uint64_t>(kDesktopNotificationsCallTimeoutSeconds * 1'000'000);
    const int called = sd_bus_call(bus.get(), call.get(), timeout, &error, reply.out());
    if (called < 0) {
        // The bus's or service's error message is preferred; when sd-bus filled none, the errno
        // text stands in.
        setReason(reason, error.message ? error.message : std::strerror(-called));
        // The error can hold allocated strings, so it is released on this path before returning.
        sd_bus_error_free(&error);
        return std::nullopt;
    }
    uint32_t id = 0;
    // The reply must carry a single uint32. A reply of any other shape is reported as an
    // unexpected answer.
    if (failed(sd_bus_message_read(reply.get(), "u", &id), "unexpected answer", reason))
        return std::nullopt;
    return id;
}
