#pragma once
// What a push payload shows: the alert text at "aps" / "alert" (a string, or a dictionary's
// "body" string) and the alert's title. A payload comes from a peer, so anything of another
// shape shows nothing.

#include "foundation/PropertyValue.h"

#include <optional>
#include <string>

std::optional<std::string> remoteNotificationAlertText(const PropertyValue::Dictionary& payload);

// "New Ostrevan App!" for a text announcing an app, else "Ostrevan Notification".
std::string remoteNotificationTitle(const std::string& alertText);
