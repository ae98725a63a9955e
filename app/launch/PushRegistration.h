#pragma once
// The request that registers this device's push token with the maker's push page.

#include <cstdint>
#include <string>
#include <vector>

// The token as lower-case hex digits, two per byte, nothing between them.
std::string pushTokenText(const std::vector<uint8_t>& token);

// pushPage "?APPID=" appId "&DEVICETOKEN=" token "?seedVar=" filler (the second "?" is what the
// push page expects); the identifier and the token are percent-encoded, the filler is printed
// with six decimals.
std::string pushRegistrationURL(const std::string& pushPage, const std::string& appId, const std::string& tokenText,
                                float filler);

// The random filler: random() scaled into [0, 1) in single precision.
float pushRandomFiller();

inline constexpr const char* kPushPageURL = "https://push.ostrevan.net/push.php";
