/*
 * Builds the text of a push registration: the token as hex, the registration URL, and the random
 * filler appended to it.
 */
#include "launch/PushRegistration.h"

#include "net/PercentEncoding.h"

#include <cstdio>
#include <cstdlib>

std::string pushTokenText(const std::vector<uint8_t>& token)
{
    return hexEncode(token.data(), token.size());
}

std::string pushRegistrationURL(const std::string& pushPage, const std::string& appId, const std::string& tokenText,
                                float filler)
{
    char seed[64];
    // %f prints six decimals; a filler in [0, 1) needs far fewer than 64 characters.
    std::snprintf(seed, sizeof seed, "%f", static_cast<double>(filler));
    return pushPage + "?APPID=" + percentEncode(appId) + "&DEVICETOKEN=" + percentEncode(tokenText)
        + "?seedVar=" + seed;
}

float pushRandomFiller()
{
    // random() answers 0 to 2^31 - 1, and 0x1p-31f is 2^-31.
    return static_cast<float>(::random()) * 0x1p-31f;
}
