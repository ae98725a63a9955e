// Push-token registration and remote notifications: the request the maker's page gets, the flag
// written only when it took the token, and what a peer's payload may show.

#include "LaunchFixture.h"
#include "launch/PushRegistration.h"
#include "launch/RemoteNotification.h"

#include "CannedHTTPServer.h"
#include "net/PercentEncoding.h"
#include "ui/PresentationRegistry.h"

#include <chrono>
#include <thread>

namespace {

// pushTokenText writes each byte as two lowercase hex digits with zero padding, so 0x0a gives "0a"
// and 0x00 gives "00". An empty token gives an empty string.
TEST(PushRegistrationTest, TokenTextAndURL)
{
    EXPECT_EQ(pushTokenText({0x0a, 0xff, 0x00, 0x7b, 0xc3}), "0aff007bc3");
    EXPECT_EQ(pushTokenText({}), "");
    // The page is followed by ?APPID= and &DEVICETOKEN=, then seedVar after a second '?'. The
    // float is written with six decimals, so 0.5 gives 0.500000.
    EXPECT_EQ(pushRegistrationURL("https://h/push.php", "grafona", "0aff", 0.5f),
              "https://h/push.php?APPID=grafona&DEVICETOKEN=0aff?seedVar=0.500000");
    // Outside values cannot add query fields or break out of the URL.
    EXPECT_EQ(pushRegistrationURL("https://h/push.php", "a&b=c d/?#", "x", 0.0f),
              "https://h/push.php?APPID=a%26b%3Dc%20d%2F%3F%23&DEVICETOKEN=x?seedVar=0.000000");
    // The filler is random, so only its range of 0 to 1 is checked.
    const float filler = pushRandomFiller();
    EXPECT_GE(filler, 0.0f);
    EXPECT_LE(filler, 1.0f);
}

// Letters, digits and - . _ ~ pass through unchanged. Every other byte becomes % and two uppercase
// hex digits, including each byte of a multi-byte UTF-8 sequence.
TEST(PercentEncodingTest, KeepsOnlyTheUnreservedSet)
{
    EXPECT_EQ(percentEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(percentEncode(" %+/\xC3\xA9"), "%20%25%2B%2F%C3%A9");
    EXPECT_EQ(percentEncode("&=?#"), "%26%3D%3F%23");
}

// The text comes from aps.alert when that is a string, or from its body when alert is a dictionary
// holding a string body. A missing key or any other type at either level gives no text.
TEST(RemoteNotificationTest, PayloadTable)
{
    using Dictionary = PropertyValue::Dictionary;
    struct Case {
        const char* name;
        Dictionary payload;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"string alert", {{"aps", Dictionary{{"alert", "Hello"}}}}, "Hello"},
        {"dictionary body", {{"aps", Dictionary{{"alert", Dictionary{{"body", "Hi"}, {"title", "T"}}}}}}, "Hi"},
        {"no aps", {{"alert", "Hello"}}, std::nullopt},
        {"aps not a dictionary", {{"aps", "Hello"}}, std::nullopt},
        {"no alert", {{"aps", Dictionary{{"badge", 3}}}}, std::nullopt},
        {"number alert", {{"aps", Dictionary{{"alert", 7}}}}, std::nullopt},
        {"array alert", {{"aps", Dictionary{{"alert", PropertyValue::Array{"a"}}}}}, std::nullopt},
        {"body not a string", {{"aps", Dictionary{{"alert", Dictionary{{"body", 1}}}}}}, std::nullopt},
        {"dictionary without body", {{"aps", Dictionary{{"alert", Dictionary{{"title", "T"}}}}}}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(remoteNotificationAlertText(c.payload), c.text) << c.name;

    // The same words in lowercase give the generic title, as does empty text.
    EXPECT_EQ(remoteNotificationTitle("Try it. New App: Inks"), "New Ostrevan App!");
    EXPECT_EQ(remoteNotificationTitle("New Ostrevan App: Inks"), "New Ostrevan App!");
    EXPECT_EQ(remoteNotificationTitle("new app: Inks"), "Ostrevan Notification");
    EXPECT_EQ(remoteNotificationTitle(""), "Ostrevan Notification");
}

class RemoteMessagesTest : public LaunchFixture {
protected:
    // Points the push page at the server and delivers four token bytes, which render as deadbeef.
    // It then pumps the main loop until one request arrives. The extra 300 ms lets the reply's
    // handling reach the main loop before the caller checks the defaults.
    void registerTokenWith(CannedHTTPServer& server)
    {
        delegate_->setPushPage(server.baseURL() + "push.php");
        ApplicationDriver::deliverDeviceToken({0xde, 0xad, 0xbe, 0xef});
        pumpMainUntil([&] { return server.received().size() == 1; });
        ASSERT_EQ(server.received().size(), 1u);
        // Then the reply's way back to the main loop.
        const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        pumpMainUntil([&] { return std::chrono::steady_clock::now() > settle; });
    }
};

// A 500 reply leaves pushTokenSent absent, and a 200 reply from a second server sets it. The
// prefix check stops at "0." because the seed is random.
TEST_F(RemoteMessagesTest, PushTokenSentIsWrittenOnlyWhenThePageTookIt)
{
    launch(DeviceClass::Phone);
    CannedHTTPServer refusing({{500, "no"}});
    registerTokenWith(refusing);
    const std::string target = refusing.received()[0].target;
    EXPECT_TRUE(target.starts_with("/push.php?APPID=grafona&DEVICETOKEN=deadbeef?seedVar=0.")) << target;
    EXPECT_EQ(defaults()->objectForKey("pushTokenSent"), std::nullopt);

    CannedHTTPServer taking({{200, "ok"}});
    registerTokenWith(taking);
    EXPECT_TRUE(defaults()->boolForKey("pushTokenSent"));
}

// A string alert while active shows one alert with an OK button, titled by remoteNotificationTitle
// and with the text as its message. A number alert shows nothing, and in the background even a
// string alert shows nothing.
TEST_F(RemoteMessagesTest, NotificationShowsAnAlertOnlyWhileActive)
{
    launch(DeviceClass::Phone);
    PresentationRegistry& shown = PresentationRegistry::shared();
    using Dictionary = PropertyValue::Dictionary;
    ApplicationDriver::deliverRemoteNotification({{"aps", Dictionary{{"alert", "New App: Inks"}}}});
    ASSERT_NE(shown.top(), nullptr);
    EXPECT_EQ(shown.top()->presentationTitle(), "New Ostrevan App!");
    EXPECT_EQ(shown.top()->presentationMessage(), "New App: Inks");
    EXPECT_EQ(shown.top()->buttonTitles(), std::vector<std::string>{"OK"});
    // Clearing the registry means the next top() check sees only what the next delivery presents.
    shown.clear();

    ApplicationDriver::deliverRemoteNotification({{"aps", Dictionary{{"alert", 12}}}});
    EXPECT_EQ(shown.top(), nullptr);

    ApplicationDriver::enterBackground();
    ApplicationDriver::deliverRemoteNotification({{"aps", Dictionary{{"alert", "New App: Inks"}}}});
    EXPECT_EQ(shown.top(), nullptr);
}

} // namespace
