#pragma once
// Where the Twitter screens talk to: the short-message service's API and the photo upload-and-post
// service. Settings of ours: the main bundle's Info.plist keys "TwitterAPIURL" and
// "TwitterUploadURL" replace the built-in values. Both carry the user's password, so both must be
// HTTPS; the transfer refuses anything else.

#include <string>

struct TwitterEndpoints {
    std::string apiURL = "https://api.ostrevan.com/twitter";
    std::string uploadURL = "https://upload.ostrevan.com";
    // PEM certificates the servers must chain to; empty means the system's store.
    std::string certificateAuthorities;

    // The built-in values with the main bundle's settings applied.
    static TwitterEndpoints fromSettings();

    static constexpr const char* kFriendsTimelinePath = "/statuses/friends_timeline.xml";
    static constexpr const char* kStatusUpdatePath = "/statuses/update.xml";
    static constexpr const char* kVerifyCredentialsPath = "/account/verify_credentials.xml";
    static constexpr const char* kUploadAndPostPath = "/api/uploadAndPost";
};
