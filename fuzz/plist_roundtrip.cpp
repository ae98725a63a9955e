// Property lists from arbitrary bytes (XML or binary): whatever parses must save in both forms
// (in the XML form when that keeps its text, as files are saved) and read back as the same value,
// so that a file the program accepts is never damaged by saving it again.
#include "FuzzSupport.h"
#include "SameValue.h"

#include "foundation/PropertyList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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
        if (!fuzz::sameValue(*value, *again, format == PropertyListFormat::Xml)) {
            std::fprintf(stderr, "saved %s list reads back different\n", format == PropertyListFormat::Xml ? "XML" : "binary");
            std::abort();
        }
    }
    return 0;
}
