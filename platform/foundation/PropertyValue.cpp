#include "PropertyValue.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

const char* skipSpace(const char* text)
{
    while (isSpace(*text))
        ++text;
    return text;
}

// True for a string that starts (after white space, a sign and zeros) with Y, y, T, t or 1-9.
bool stringBool(const std::string& text)
{
    const char* p = skipSpace(text.c_str());
    if (*p == '+' || *p == '-')
        ++p;
    while (*p == '0')
        ++p;
    const char c = *p;
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int64_t stringInteger(const std::string& text)
{
    // Base 10 and clamped at the ends of the range, as the platform reads numbers in text.
    return std::strtoll(skipSpace(text.c_str()), nullptr, 10);
}

const char* skipDigits(const char* text)
{
    while (*text >= '0' && *text <= '9')
        ++text;
    return text;
}

// Length of the decimal number at the start of `text`: sign, digits, fraction, exponent. Hex,
// "inf" and "nan", which strtod would take, are no numbers here.
size_t decimalPrefixLength(const char* text)
{
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    const char* integerEnd = skipDigits(p);
    const char* end = integerEnd;
    if (*end == '.')
        end = skipDigits(end + 1);
    if (integerEnd == p && end - integerEnd <= 1)
        return 0;  // no digit on either side of the point
    if (*end == 'e' || *end == 'E') {
        const char* exponent = end + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (const char* exponentEnd = skipDigits(exponent); exponentEnd != exponent)
            end = exponentEnd;
    }
    return static_cast<size_t>(end - text);
}

double stringDouble(const std::string& text)
{
    const char* start = skipSpace(text.c_str());
    const std::string number(start, decimalPrefixLength(start));
    if (number.empty())
        return 0;
    // Always a "." decimal point, whatever locale the process runs in.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtod_l(number.c_str(), nullptr, cLocale);
}

int64_t truncatedReal(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

template <class Number>
std::string shortestText(Number value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

bool PropertyValue::boolValue() const
{
    switch (type()) {
    case Type::Bool: return *boolean();
    case Type::Integer: return *integer() != 0;
    case Type::Real: return *real() != 0;
    case Type::String: return stringBool(*string());
    default: return false;
    }
}

int64_t PropertyValue::integerValue() const
{
    switch (type()) {
    case Type::Bool: return *boolean() ? 1 : 0;
    case Type::Integer: return *integer();
    case Type::Real: return truncatedReal(*real());
    case Type::String: return stringInteger(*string());
    default: return 0;
    }
}

double PropertyValue::doubleValue() const
{
    switch (type()) {
    case Type::Bool: return *boolean() ? 1 : 0;
    case Type::Integer: return static_cast<double>(*integer());
    case Type::Real: return *real();
    case Type::String: return stringDouble(*string());
    default: return 0;
    }
}

std::string PropertyValue::stringValue() const
{
    switch (type()) {
    case Type::String: return *string();
    case Type::Bool: return *boolean() ? "1" : "0";
    case Type::Integer: return shortestText(*integer());
    case Type::Real: return shortestText(*real());
    default: return {};
    }
}

const PropertyValue* PropertyValue::find(const std::string& key) const
{
    const Dictionary* entries = dictionary();
    if (!entries)
        return nullptr;
    auto found = entries->find(key);
    return found == entries->end() ? nullptr : &found->second;
}
