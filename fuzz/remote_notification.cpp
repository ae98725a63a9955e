// Push payloads from arbitrary bytes: the input is read as a property list, and a dictionary is
// asked for its alert text and title.
#include "FuzzSupport.h"

#include "launch/RemoteNotification.h"

#include "foundation/PropertyList.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    const std::optional<PropertyValue> payload =
        parsePropertyList(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!payload || !payload->dictionary())
        return 0;
    const std::optional<std::string> text = remoteNotificationAlertText(*payload->dictionary());
    if (!text)
        return 0;
    const std::string title = remoteNotificationTitle(*text);
    if (title != "New Ostrevan App!" && title != "Ostrevan Notification")
        fuzz::fail("a title that is neither of the two");
    return 0;
}
