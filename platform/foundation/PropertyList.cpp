#include "PropertyList.h"

#include "BinaryPropertyList.h"
#include "FileSystem.h"
#include "Log.h"
#include "PropertyListBudget.h"
#include "Utf8.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>
#include <expat.h>
#include <plist/plist.h>

namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// libplist 2.2 keeps a date as double seconds, but its date accessors pass 32-bit seconds,
// which hold only 1933 to 2069. Its binary form carries the double whole, so dates cross the
// library boundary as a one-object binary list.
bool readDate(plist_t node, PropertyDate& date)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    std::string error;
    const auto value = parseBinaryPropertyList(std::string_view(bytes ? bytes : "", bytes ? length : 0), error);
    std::free(bytes);
    if (!value || !value->date())
        return false;
    date = *value->date();
    return true;
}

PlistPtr dateNode(PropertyDate date)
{
    constexpr size_t kDateAt = kBinaryPropertyListMagic.size();
    constexpr size_t kOffsetTableAt = kDateAt + 9;
    std::string bytes(kBinaryPropertyListMagic);
    bytes += '\x33';
    const uint64_t bits = std::bit_cast<uint64_t>(date.secondsSince2001);
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes += static_cast<char>(bits >> shift);
    bytes += static_cast<char>(kDateAt);
    // Trailer: 1-byte offsets and references, one object, top object 0, then the table's offset.
    std::string trailer(32, '\0');
    trailer[6] = trailer[7] = 1;
    trailer[15] = 1;
    trailer[31] = static_cast<char>(kOffsetTableAt);
    bytes += trailer;
    plist_t node = nullptr;
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
    return PlistPtr(node);
}

struct Converter {
    std::string error;
    PropertyListBudget budget;

    std::optional<PropertyValue> fail(std::string reason)
    {
        if (error.empty())
            error = std::move(reason);
        return std::nullopt;
    }

    std::optional<PropertyValue> fromNode(plist_t node, int depth)
    {
        if (depth > kMaxPropertyListDepth)
            return fail("nested too deeply");
        if (!budget.addValue())
            return fail(budget.refusal());
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return PropertyValue(value != 0);
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return PropertyValue(static_cast<int64_t>(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return PropertyValue(value);
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            std::string value(text ? text : "", text ? length : 0);
            if (!isValidUtf8(value) || value.find('\0') != std::string::npos)
                return fail("a string that cannot be saved (invalid UTF-8 or NUL)");
            if (!budget.addString(value))
                return fail(budget.refusal());
            return PropertyValue(std::move(value));
        }
        case PLIST_DATE: {
            PropertyDate date;
            if (!readDate(node, date))
                return fail("unreadable date");
            return PropertyValue(date);
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            if (!budget.addBytes(bytes ? length : 0))
                return fail(budget.refusal());
            const auto* begin = reinterpret_cast<const uint8_t*>(bytes);
            return PropertyValue(PropertyValue::Data(begin, bytes ? begin + length : begin));
        }
        case PLIST_ARRAY: return fromArray(node, depth);
        case PLIST_DICT: return fromDictionary(node, depth);
        default: return fail("unsupported value type");
        }
    }

    std::optional<PropertyValue> fromArray(plist_t node, int depth)
    {
        PropertyValue::Array items;
        const uint32_t count = plist_array_get_size(node);
        items.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            auto item = fromNode(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
        return PropertyValue(std::move(items));
    }

    std::optional<PropertyValue> fromDictionary(plist_t node, int depth)
    {
        PropertyValue::Dictionary entries;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        if (!iterator)
            return fail("malformed dictionary");
        bool ok = true;
        while (ok) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            if (!item) {
                std::free(key);
                break;
            }
            auto value = entryValue(key, item, depth);
            ok = value.has_value();
            if (ok)
                entries[key] = std::move(*value);
            std::free(key);
        }
        std::free(iterator);
        if (!ok)
            return std::nullopt;
        return std::optional<PropertyValue>(std::in_place, std::move(entries));
    }

    // The value of one entry; its key counts as a string value, as it is one in the binary form.
    std::optional<PropertyValue> entryValue(const char* key, plist_t item, int depth)
    {
        if (!key || !isValidUtf8(key))
            return fail("malformed dictionary");
        if (!budget.addValue() || !budget.addString(key))
            return fail(budget.refusal());
        return fromNode(item, depth + 1);
    }
};

// What the library's recursive XML reader may be given, checked by a streaming reader first on the
// document's real element structure (comments, CDATA and processing instructions are not
// elements), so that nothing is built from a document that is too deep or too large. The library
// takes some documents that are not well-formed XML; those are refused here, which costs nothing:
// every list the program writes is well-formed.
class XmlShapeCheck {
public:
    // Why the document is refused, or "" when the library may read it.
    static std::string reasonToRefuse(std::string_view text)
    {
        XmlShapeCheck check;
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
        if (!parser)
            return "out of memory";
        check.parser_ = parser.get();
        XML_SetUserData(parser.get(), &check);
        XML_SetElementHandler(parser.get(), &XmlShapeCheck::start, &XmlShapeCheck::end);
        XML_SetStartDoctypeDeclHandler(parser.get(), &XmlShapeCheck::doctype);
        if (check.parse(text))
            return {};
        if (!check.refusal_.empty())
            return check.refusal_;
        return lmFormat("malformed XML property list (%s at line %lu)", XML_ErrorString(XML_GetErrorCode(parser.get())),
                        static_cast<unsigned long>(XML_GetCurrentLineNumber(parser.get())));
    }

private:
    // Fed in pieces: a refusal stops the reader at the end of the piece at hand, not of the text.
    bool parse(std::string_view text)
    {
        do {
            const std::string_view piece = text.substr(0, kPieceBytes);
            text.remove_prefix(piece.size());
            if (XML_Parse(parser_, piece.data(), static_cast<int>(piece.size()), text.empty()) != XML_STATUS_OK)
                return false;
        } while (!text.empty());
        return true;
    }

    void refuse(const char* reason)
    {
        if (refusal_.empty())  // the reader may still call a handler or two after stopping
            refusal_ = reason;
        XML_StopParser(parser_, XML_FALSE);
    }

    static void start(void* self, const XML_Char*, const XML_Char**)
    {
        auto& check = *static_cast<XmlShapeCheck*>(self);
        if (++check.elements_ > kMaxPropertyListValues + 1)  // the root <plist> and the values
            check.refuse("too many values");
        else if (++check.depth_ > kMaximumElementDepth)
            check.refuse("nested too deeply");
    }

    static void end(void* self, const XML_Char*) { --static_cast<XmlShapeCheck*>(self)->depth_; }

    // Entities declared inside the document could multiply its size; no property list needs them.
    static void doctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int hasInternalSubset)
    {
        if (hasInternalSubset)
            static_cast<XmlShapeCheck*>(self)->refuse("a document type with declarations of its own");
    }

    // Small beside the largest file, large enough that the calls cost nothing.
    static constexpr size_t kPieceBytes = 64 * 1024;
    // The root <plist> element and a leaf inside the deepest container.
    static constexpr int kMaximumElementDepth = kMaxPropertyListDepth + 2;

    XML_Parser parser_ = nullptr;
    size_t elements_ = 0;
    int depth_ = 0;
    std::string refusal_;
};

PlistPtr toNode(const PropertyValue& value)
{
    using Type = PropertyValue::Type;
    switch (value.type()) {
    case Type::String: return PlistPtr(plist_new_string(value.string()->c_str()));
    case Type::Integer: return PlistPtr(plist_new_uint(static_cast<uint64_t>(*value.integer())));
    case Type::Real: return PlistPtr(plist_new_real(*value.real()));
    case Type::Bool: return PlistPtr(plist_new_bool(*value.boolean() ? 1 : 0));
    case Type::Date: return dateNode(*value.date());
    case Type::Data: {
        const auto& bytes = *value.data();
        return PlistPtr(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    case Type::Array: {
        PlistPtr node(plist_new_array());
        for (const auto& item : *value.array())
            plist_array_append_item(node.get(), toNode(item).release());
        return node;
    }
    case Type::Dictionary: {
        PlistPtr node(plist_new_dict());
        for (const auto& [key, item] : *value.dictionary())
            plist_dict_set_item(node.get(), key.c_str(), toNode(item).release());
        return node;
    }
    }
    return PlistPtr(plist_new_string(""));
}

// What the keys and strings of a value hold that not every form can keep, and whether the list
// would be read back.
struct WriteCheck {
    bool nul = false;
    bool beyondXml = false;
    bool tooDeep = false;
    PropertyListBudget budget;

    // Why the list would not be read back, or null.
    const char* refusal() const { return tooDeep ? "nested too deeply" : budget.refusal(); }

    void checkText(std::string_view text)
    {
        nul = nul || text.find('\0') != std::string_view::npos;
        if (beyondXml)
            return;
        const bool control = std::any_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n';  // XML readers turn CR into LF
        });
        beyondXml = control || text.find("\xEF\xBF\xBE") != std::string_view::npos
            || text.find("\xEF\xBF\xBF") != std::string_view::npos || !isValidUtf8(text);
    }

    // Counted as the readers count; a key is a string value of its own.
    void check(const PropertyValue& value, int depth = 0)
    {
        tooDeep = tooDeep || depth > kMaxPropertyListDepth;
        if (refusal() || !budget.addValue())
            return;
        if (const std::string* text = value.string()) {
            checkText(*text);
            (void)budget.addString(*text);
        } else if (const PropertyValue::Data* bytes = value.data()) {
            (void)budget.addBytes(bytes->size());
        } else if (const PropertyValue::Array* items = value.array()) {
            for (const PropertyValue& item : *items)
                check(item, depth + 1);
        } else if (const PropertyValue::Dictionary* entries = value.dictionary()) {
            for (const auto& [key, item] : *entries) {
                checkText(key);
                if (budget.addValue() && budget.addString(key))
                    check(item, depth + 1);
            }
        }
    }
};

} // namespace

std::optional<PropertyValue> parsePropertyList(std::string_view bytes, std::string* error)
{
    auto report = [&](std::string reason) -> std::optional<PropertyValue> {
        if (error)
            *error = std::move(reason);
        return std::nullopt;
    };
    if (bytes.empty())
        return report("empty property list");
    if (bytes.size() > UINT32_MAX)
        return report("property list too large");
    // The library's binary reader trusts its input too much; ours checks every offset.
    if (bytes.starts_with(kBinaryPropertyListMagic)) {
        std::string reason;
        auto value = parseBinaryPropertyList(bytes, reason);
        if (!value)
            return report(reason);
        return value;
    }
    if (std::string refusal = XmlShapeCheck::reasonToRefuse(bytes); !refusal.empty())
        return report(std::move(refusal));
    plist_t root = nullptr;
    plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    PlistPtr owner(root);
    if (!root)
        return report("malformed XML property list");
    Converter converter;
    auto value = converter.fromNode(root, 0);
    if (!value)
        return report(converter.error);
    return value;
}

std::optional<PropertyValue> readPropertyListFile(const std::string& path, std::string* error)
{
    std::string bytes;
    std::string reason;
    if (!readWholeFile(path, bytes, &reason, kMaxPropertyListFileBytes)) {
        if (error)
            *error = "cannot read " + lmLoggablePath(path) + ": " + reason;
        return std::nullopt;
    }
    return parsePropertyList(bytes, error);
}

std::string serializePropertyList(const PropertyValue& value, PropertyListFormat format)
{
    PlistPtr node = toNode(value);
    char* bytes = nullptr;
    uint32_t length = 0;
    if (format == PropertyListFormat::Binary)
        plist_to_bin(node.get(), &bytes, &length);
    else
        plist_to_xml(node.get(), &bytes, &length);
    std::string result(bytes ? bytes : "", bytes ? length : 0);
    std::free(bytes);
    return result;
}

bool xmlFormHolds(const PropertyValue& value)
{
    WriteCheck check;
    check.check(value);
    return !check.beyondXml && !check.nul;
}

bool writePropertyListFile(const PropertyValue& value, const std::string& path, PropertyListFormat format)
{
    WriteCheck check;
    check.check(value);
    if (check.nul) {
        lmLog("PropertyList: %s not written: a key or string holds a NUL character", lmLoggablePath(path).c_str());
        return false;
    }
    // What the next start would refuse is not written: the file keeps what it held.
    if (const char* refusal = check.refusal()) {
        lmLog("PropertyList: %s not written: it would not be read back (%s)", lmLoggablePath(path).c_str(), refusal);
        return false;
    }
    if (check.beyondXml)
        format = PropertyListFormat::Binary;
    std::string bytes = serializePropertyList(value, format);
    // The binary form keeps data as it is and indents nothing; within the budget, it fits.
    if (bytes.size() > kMaxPropertyListFileBytes && format == PropertyListFormat::Xml)
        bytes = serializePropertyList(value, PropertyListFormat::Binary);
    if (bytes.size() > kMaxPropertyListFileBytes) {
        lmLog("PropertyList: %s not written: %zu bytes, more than a list file may hold", lmLoggablePath(path).c_str(),
              bytes.size());
        return false;
    }
    return writeFileAtomically(path, bytes);
}
