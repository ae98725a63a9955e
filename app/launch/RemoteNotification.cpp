/*
 * Reads the alert text out of a push payload, stepping through "aps" and "alert" and stopping with
 * nothing wherever a level is missing or has the wrong kind. It also picks the alert's title from
 * that text.
 */
#include "launch/RemoteNotification.h"

std::optional<std::string> remoteNotificationAlertText(const PropertyValue::Dictionary& payload)
{
    const auto aps = payload.find("aps");
    if (aps == payload.end())
        return std::nullopt;
    // find answers null when the key is absent or aps is no dictionary.
    const PropertyValue* alert = aps->second.find("alert");
    if (!alert)
        return std::nullopt;
    if (const std::string* text = alert->string())
        return *text;
    // When alert is no string it may be a dictionary with a "body"; a body that is not a string
    // shows nothing.
    const PropertyValue* body = alert->find("body");
    if (body && body->string())
        return *body->string();
    return std::nullopt;
}

std::string remoteNotificationTitle(const std::string& alertText)
{
    // Either phrase may appear anywhere in the text, matched with case.
    const bool announcesApp = alertText.find("New App:") != std::string::npos
        || alertText.find("New Ostrevan App:") != std::string::npos;
    return announcesApp ? "New Ostrevan App!" : "Ostrevan Notification";
}
