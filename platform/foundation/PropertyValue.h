#pragma once
// One value of a property list: string, integer, real, bool, date, data, array or dictionary.

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A point in time as seconds since 2001-01-01 00:00:00 UTC, the epoch property lists use.
struct PropertyDate {
    double secondsSince2001 = 0;
    friend bool operator==(const PropertyDate&, const PropertyDate&) = default;
};

// The dates both forms can hold: the XML form writes four-digit years, 1 to 9999. Seconds from
// 0001-01-01 and to 10000-01-01 (both 00:00:00 UTC).
inline constexpr double kPropertyDateFirst = -63113904000.0;
inline constexpr double kPropertyDateEnd = 252423993600.0;

class PropertyValue {
public:
    using String = std::string;
    using Data = std::vector<uint8_t>;
    using Array = std::vector<PropertyValue>;
    using Dictionary = std::map<std::string, PropertyValue>;

    enum class Type { String, Integer, Real, Bool, Date, Data, Array, Dictionary };

    // An empty string.
    PropertyValue() = default;
    PropertyValue(std::string value) : value_(std::move(value)) {}
    PropertyValue(std::string_view value) : value_(std::string(value)) {}
    PropertyValue(const char* value) : value_(std::string(value)) {}
    // Every integer type is stored as a 64-bit signed integer, every floating type as a double.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    PropertyValue(T value) : value_(static_cast<int64_t>(value)) {}
    template <std::floating_point T>
    PropertyValue(T value) : value_(static_cast<double>(value)) {}
    PropertyValue(bool value) : value_(value) {}
    PropertyValue(PropertyDate value) : value_(value) {}
    PropertyValue(Data value) : value_(std::move(value)) {}
    PropertyValue(Array value) : value_(std::move(value)) {}
    PropertyValue(Dictionary value) : value_(std::move(value)) {}

    Type type() const { return static_cast<Type>(value_.index()); }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Real || type() == Type::Bool; }

    // The stored value when it has that type, else null. The pointer lives as long as the value.
    const std::string* string() const { return std::get_if<std::string>(&value_); }
    const int64_t* integer() const { return std::get_if<int64_t>(&value_); }
    const double* real() const { return std::get_if<double>(&value_); }
    const bool* boolean() const { return std::get_if<bool>(&value_); }
    const PropertyDate* date() const { return std::get_if<PropertyDate>(&value_); }
    const Data* data() const { return std::get_if<Data>(&value_); }
    const Array* array() const { return std::get_if<Array>(&value_); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value_); }
    Array* array() { return std::get_if<Array>(&value_); }
    Dictionary* dictionary() { return std::get_if<Dictionary>(&value_); }

    // The platform's number coercions, for numbers and strings; other types answer 0 / false.
    // Numbers: a bool is 0 or 1, a real is truncated toward zero, any non-zero number is true.
    // Strings: leading white space is skipped and the longest decimal prefix read, in any locale
    // ("12abc" is 12; "abc", hex, "inf" and "nan" are 0); a string is true when, after an
    // optional sign and leading zeros, it starts with Y, y, T, t or a digit 1 to 9.
    // `integerValue` is the one road from a stored value to an integer, and every value has a
    // defined answer: a real or a string beyond the integer range (1e300, ±inf,
    // "99999999999999999999") gives the nearest end of the range, a NaN real gives 0.
    bool boolValue() const;
    int64_t integerValue() const;
    double doubleValue() const;
    // Strings as they are; numbers as their shortest decimal text (a bool as "1" or "0");
    // other types as "".
    std::string stringValue() const;

    // A dictionary's entry, or null when this is not a dictionary or has no such key.
    const PropertyValue* find(const std::string& key) const;

    friend bool operator==(const PropertyValue&, const PropertyValue&) = default;

private:
    std::variant<std::string, int64_t, double, bool, PropertyDate, Data, Array, Dictionary> value_;
};

// A counter kept in a stored list, one higher: it stops at the largest integer, where a count read
// from a file may already stand, instead of overflowing.
constexpr int64_t incrementedCount(int64_t count)
{
    return count == INT64_MAX ? count : count + 1;
}
