#pragma once
// The floating widget's countdown text.

#include "QVExport.h"

#include <string>

inline constexpr const char* kWidgetLaunchedText = "Launched!";

// Whole seconds as positional units ("d:hh:mm:ss", leading zero units dropped down to minutes:
// "0:05", "1:01:01"); a negative time, the launch being past, is "Launched!".
QV_EXPORT std::string widgetCountdownText(double secondsRemaining);
