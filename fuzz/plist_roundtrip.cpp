// Property lists from arbitrary bytes (XML or binary): whatever parses must save in both forms
// (in the XML form when that keeps its text, as files are saved) and read back as the same value,
// so that a file the program accepts is never damaged by saving it again.
#include "FuzzSupport.h"

#include "foundation/PropertyList.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

bool sameReal(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Equality with NaN equal to itself; `wholeSeconds`: the XML form keeps dates to the second,
// cut toward zero.
bool same(const PropertyValue& a, const PropertyValue& b, bool wholeSeconds)
{
    if (a.type() != b.type())
        return false;
    if (a.real())
        return sameReal(*a.real(), *b.real());
    if (a.date()) {
        const double expected = a.date()->secondsSince2001;
        return sameReal(wholeSeconds ? std::trunc(expected) : expected, b.date()->secondsSince2001);
    }
    if (a.array()) {
        if (a.array()->size() != b.array()->size())
            return false;
        for (size_t i = 0; i < a.array()->size(); ++i)
            if (!same((*a.array())[i], (*b.array())[i], wholeSeconds))
                return false;
        return true;
    }
    if (a.dictionary()) {
        if (a.dictionary()->size() != b.dictionary()->size())
            return false;
        for (auto left = a.dictionary()->begin(), right = b.dictionary()->begin(); left != a.dictionary()->end();
             ++left, ++right)
            if (left->first != right->first || !same(left->second, right->second, wholeSeconds))
                return false;
        return true;
    }
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    const std::optional<PropertyValue> value = parsePropertyList(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value)
        return 0;
    for (auto format : {PropertyListFormat::Xml, PropertyListFormat::Binary}) {
        if (format == PropertyListFormat::Xml && !xmlFormHolds(*value))
            continue;  // saved in the binary form instead
        std::string error;
        const std::optional<PropertyValue> again = parsePropertyList(serializePropertyList(*value, format), &error);
        if (!again) {
            std::fprintf(stderr, "saved %s list does not parse: %s\n", format == PropertyListFormat::Xml ? "XML" : "binary",
                         error.c_str());
            std::abort();
        }
        if (!same(*value, *again, format == PropertyListFormat::Xml)) {
            std::fprintf(stderr, "saved %s list reads back different\n", format == PropertyListFormat::Xml ? "XML" : "binary");
            std::abort();
        }
    }
    return 0;
}
