/*
 * Turns the seconds left before the next app's launch into the widget's text. Past launches are
 * "Launched!" and non-finite or huge values are empty. Other values are split into days, hours,
 * minutes and seconds, and zero leading units are dropped down to minutes.
 */
#include "widget/WidgetCountdown.h"

#include "Log.h"

#include <cmath>
#include <cstdint>
#include <limits>

std::string widgetCountdownText(double secondsRemaining)
{
    if (secondsRemaining < 0)
        return kWidgetLaunchedText;
    // NaN is not below zero and ends here as an empty text; values at or above the int64 limit are
    // refused before the cast.
    if (!std::isfinite(secondsRemaining) || secondsRemaining >= static_cast<double>(std::numeric_limits<int64_t>::max()))
        return "";
    // The cast truncates, so 59.9 seconds shows as "0:59".
    const auto total = static_cast<int64_t>(secondsRemaining);
    const int64_t days = total / 86400;
    // For example, 90061 seconds gives 1 day, 90061/3600 = 25 % 24 = 1 hour, 1 minute and 1
    // second, so "1:01:01:01".
    const int64_t hours = total / 3600 % 24;
    const int64_t minutes = total / 60 % 60;
    const int64_t seconds = total % 60;
    if (days > 0)
        return lmFormat("%lld:%02lld:%02lld:%02lld", static_cast<long long>(days), static_cast<long long>(hours),
                        static_cast<long long>(minutes), static_cast<long long>(seconds));
    if (hours > 0)
        return lmFormat("%lld:%02lld:%02lld", static_cast<long long>(hours), static_cast<long long>(minutes),
                        static_cast<long long>(seconds));
    return lmFormat("%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(seconds));
}
