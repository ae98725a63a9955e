/*
 * Checks desktop notifications sent over D-Bus. A private session bus is started and
 * DBUS_SESSION_BUS_ADDRESS is pointed at it for the test's scope; a NotificationRecorder on that
 * bus serves the notification service and records each call it receives. Separate cases check
 * failure with a reason when no bus or no service answers, and the escaping of body text.
 */
#include "services/DesktopNotifications.h"

#include "NotificationRecorder.h"
#include "PrivateSessionBus.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopNotificationsTest, TheServiceReceivesTheCallWithTheProgramsTitleAndTheEscapedText)
{
    PrivateSessionBus bus;
    // An empty address means the daemon did not start, and everything after would fail for that
    // reason alone.
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    NotificationRecorder recorder(bus.address());
    ASSERT_TRUE(recorder.serving());
    ScopedEnvironment environment;
    environment.set("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());

    std::string reason;
    const std::optional<uint32_t> first =
        showDesktopNotification({"Grafona", "Grafona", "Your <b>sketch</b> & you"}, &reason);
    ASSERT_TRUE(first) << reason;
    const std::optional<uint32_t> second = showDesktopNotification({"Grafona", "Grafona", "Again"}, &reason);
    ASSERT_TRUE(second) << reason;
    EXPECT_NE(*first, *second) << "each call is a new notification";
    // Each record follows the Notify arguments: application name, replaced id 0, empty icon,
    // summary, body, and timeout -1.
    EXPECT_EQ(recorder.calls(), (std::vector<RecordedNotify>{
                                    {"Grafona", 0, "", "Grafona", "Your &lt;b&gt;sketch&lt;/b&gt; &amp; you", -1},
                                    {"Grafona", 0, "", "Grafona", "Again", -1},
                                }));
}

TEST(DesktopNotificationsTest, WithoutTheServiceTheCallFailsWithAReason)
{
    PrivateSessionBus bus;  // a bus on which nobody owns the service's name
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    TempFolder nowhere;
    struct Case {
        const char* name;
        std::string address;
    };
    // The first address names a socket in an empty temporary folder, so the connection fails; the
    // second reaches a bus on which nobody answers the call.
    const Case cases[] = {
        {"no bus at the address", "unix:path=" + nowhere.file("bus")},
        {"no service on the bus", bus.address()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        environment.set("DBUS_SESSION_BUS_ADDRESS", c.address.c_str());
        std::string reason;
        EXPECT_FALSE(showDesktopNotification({"Grafona", "Grafona", "Hello"}, &reason));
        EXPECT_FALSE(reason.empty());
    }
}

TEST(DesktopNotificationsTest, BodyTextIsPlainWellFormedText)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Only <, > and & are escaped, quotes are kept, and an existing entity is escaped again; valid
    // UTF-8 passes unchanged, and the invalid 0xFF byte becomes the UTF-8 replacement character.
    const Case cases[] = {
        {"Draw again today", "Draw again today"},
        {"<a href=\"x\">x</a>", "&lt;a href=\"x\"&gt;x&lt;/a&gt;"},
        {"Tom & Jerry &amp;", "Tom &amp; Jerry &amp;amp;"},
        {"caf\xc3\xa9 \xe2\x9c\x8f", "caf\xc3\xa9 \xe2\x9c\x8f"},
        {"bad \xff byte", "bad \xef\xbf\xbd byte"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopNotificationBodyText(c.text), c.expected) << c.text;
}

} // namespace
