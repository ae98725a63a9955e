// Configuration server replies from arbitrary bytes, and every value read as the framework reads
// its keys: text, switch, number, comma list, the notification days and the widget countdown.
// What parses must write back as JSON and read the same.
#include "FuzzSupport.h"

#include "cloud/RemoteConfigReply.h"
#include "cloud/RemoteConfigValue.h"
#include "notifications/qvLocalNotificationHelper.h"
#include "widget/WidgetCountdown.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// No JSON text holds this key: it is not UTF-8.
const std::string kEarlier = "\xff";
// A fixed "now" (seconds since 1970), so that runs repeat.
constexpr double kNow = 1.8e9;

void readAsTheFrameworkDoes(const std::string& text)
{
    const RemoteConfigValue value(text, RemoteConfigSource::Remote);
    if (value.stringValue() != text)
        fuzz::fail("a JSON string reads as other text");
    (void)value.boolValue();
    const double number = value.numberValue();
    if (std::isnan(number))
        fuzz::fail("a number reads as NaN");
    (void)widgetCountdownText(number - kNow);
    for (const std::string& day : value.listValue()) {
        if (day.empty() || day.find(',') != std::string::npos)
            fuzz::fail("a list piece is empty or holds a comma");
        if (const std::optional<double> fireDate = qvLocalNotificationHelper::fireDateForDay(kNow, day); fireDate && !std::isfinite(*fireDate))
            fuzz::fail("a reminder day gives no finite date");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> values{{kEarlier, ""}};
    std::string error;
    if (!parseRemoteConfigReply(body, values, error)) {
        if (error.empty() || values.size() != 1)
            fuzz::fail("a refused reply has no error or changed the values");
        return 0;
    }
    values.erase(kEarlier);
    std::map<std::string, std::string> again;
    if (!parseRemoteConfigReply(nlohmann::json(values).dump(), again, error) || again != values)
        fuzz::fail("the values written back as JSON read differently");
    for (const auto& [key, text] : values)
        readAsTheFrameworkDoes(text);
    return 0;
}
