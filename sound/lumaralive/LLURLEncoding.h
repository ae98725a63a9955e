#pragma once
// Percent-encoding for the parts of score-server URLs and form bodies.

#include <string>
#include <string_view>

// Every byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) becomes "%XX" (upper-case hex),
// so "&", "=", "+" and "/" in a value can never change the structure of a query or form body.
std::string llPercentEncode(std::string_view text);
