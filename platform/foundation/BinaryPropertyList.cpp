/*
 * Parses a binary property list. The 32-byte trailer at the end gives the widths of offsets and
 * references, the object count, the top object and where the offset table starts. The reader then
 * fetches the top object through its table offset and recurses through the references of arrays
 * and dictionaries. Each failure records the first reason and returns nullopt, which
 * parseBinaryPropertyList passes back through `error`. A depth limit, a budget charged for each
 * visited object and each string or data byte, and a per-object on-path flag bound the work done
 * on deep, shared or cyclic references.
 */
#include "BinaryPropertyList.h"

#include "PropertyList.h"
#include "PropertyListBudget.h"
#include "Utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kTrailerSize = 32;

class BinaryReader {
public:
    explicit BinaryReader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<PropertyValue> parse()
    {
        if (!readTrailer())
            return std::nullopt;
        return object(topObject_, 0);
    }

    const std::string& error() const { return error_; }

private:
    bool refuse(const char* reason)
    {
        // Keeps only the first reason, the innermost failure, because outer levels either pass
        // nullopt through or call fail after it.
        if (error_.empty())
            error_ = reason;
        return false;
    }
    std::optional<PropertyValue> fail(const char* reason)
    {
        refuse(reason);
        return std::nullopt;
    }

    // Big-endian unsigned integer of `size` (1 to 8) bytes at `at`; the caller checked the range.
    uint64_t number(size_t at, size_t size) const
    {
        uint64_t value = 0;
        for (size_t i = 0; i < size; ++i)
            value = (value << 8) | static_cast<uint8_t>(bytes_[at + i]);
        return value;
    }

    // Compares size with the bytes left after `at` instead of adding, so a huge size cannot wrap
    // around.
    bool has(size_t at, uint64_t size) const { return at <= bytes_.size() && size <= bytes_.size() - at; }

    bool readTrailer()
    {
        if (bytes_.size() < kBinaryPropertyListMagic.size() + kTrailerSize)
            return refuse("truncated binary property list");
        const size_t trailer = bytes_.size() - kTrailerSize;
        // Bytes 6 and 7 of the trailer hold the two widths; three 8-byte big-endian numbers follow
        // at 8, 16 and 24.
        offsetSize_ = static_cast<uint8_t>(bytes_[trailer + 6]);
        refSize_ = static_cast<uint8_t>(bytes_[trailer + 7]);
        objectCount_ = number(trailer + 8, 8);
        topObject_ = number(trailer + 16, 8);
        offsetTable_ = number(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            return refuse("bad integer sizes in binary property list");
        if (objectCount_ == 0 || topObject_ >= objectCount_)
            return refuse("bad object count in binary property list");
        // The table must lie between the magic and the trailer and hold one entry per object.
        // Dividing avoids overflow: with the trailer at 100, the table at 90 and offsetSize 2, at
        // most 5 objects pass.
        if (offsetTable_ < kBinaryPropertyListMagic.size() || offsetTable_ > trailer ||
            objectCount_ > (trailer - offsetTable_) / offsetSize_)
            return refuse("bad offset table in binary property list");
        // One flag per object, all cleared.
        onPath_.assign(objectCount_, false);
        return true;
    }

    // Length of a data, string or container object: the marker's low nibble, or an integer
    // object after the marker when the nibble is 0xF. Advances `at` past the length.
    bool length(uint8_t marker, size_t& at, uint64_t& count)
    {
        // For example, marker 0x53 gives a length of 3. For 0x5F the length is read from the
        // following integer object instead.
        count = marker & 0x0F;
        if (count != 0x0F)
            return true;
        if (!has(at, 1))
            return false;
        const uint8_t intMarker = static_cast<uint8_t>(bytes_[at]);
        // Nibbles 0 to 3 give 1, 2, 4 or 8 bytes; larger sizes fail the check below.
        const size_t size = size_t{1} << (intMarker & 0x0F);
        if ((intMarker & 0xF0) != 0x10 || size > 8 || !has(at + 1, size))
            return false;
        count = number(at + 1, size);
        at += 1 + size;
        return true;
    }

    std::optional<PropertyValue> object(uint64_t index, int depth)
    {
        // References come from the file, so any of them may point past the table.
        if (index >= objectCount_)
            return fail("object reference out of range");
        if (depth > kMaxPropertyListDepth)
            return fail("nested too deeply");
        // Shared references can make a small file expand enormously: each one counts.
        if (!budget_.addValue())
            return fail(budget_.refusal());
        if (onPath_[index])
            return fail("reference cycle in binary property list");
        // The entry lies inside the table because index < objectCount_, and readTrailer checked
        // that the table holds that many entries.
        const uint64_t offset = number(offsetTable_ + index * offsetSize_, offsetSize_);
        // Offsets must fall before the offset table, so objectAt's first byte read stays inside
        // the input.
        if (offset < kBinaryPropertyListMagic.size() || offset >= offsetTable_)
            return fail("object offset out of range");
        // The flag is set only while this object's subtree is read. A reference back to an
        // ancestor is a cycle, but siblings sharing one object are allowed, each charged to the
        // budget.
        onPath_[index] = true;
        auto value = objectAt(static_cast<size_t>(offset), depth);
        onPath_[index] = false;
        return value;
    }

    std::optional<PropertyValue> objectAt(size_t at, int depth)
    {
        const uint8_t marker = static_cast<uint8_t>(bytes_[at]);
        const uint8_t low = marker & 0x0F;
        ++at;
        switch (marker >> 4) {
        case 0x0:
            // 0x09 reads as true and 0x08 as false; any other low marker is refused.
            if (marker == 0x08 || marker == 0x09)
                return PropertyValue(marker == 0x09);
            return fail("unsupported value in binary property list");
        case 0x1: return integer(at, low);
        case 0x2: return real(at, low);
        case 0x3: return date(marker, at);
        case 0x4: return data(marker, at);
        case 0x5: return asciiString(marker, at);
        case 0x6: return utf16String(marker, at);
        case 0xA: return array(marker, at, depth);
        case 0xD: return dictionary(marker, at, depth);
        default: return fail("unsupported value in binary property list");
        }
    }

    std::optional<PropertyValue> integer(size_t at, uint8_t low)
    {
        // Nibbles 0 to 4 give 1, 2, 4, 8 or 16 bytes.
        if (low > 4)
            return fail("bad integer in binary property list");
        const size_t size = size_t{1} << low;
        if (!has(at, size))
            return fail("truncated integer in binary property list");
        // 16-byte integers carry the value in their low eight bytes.
        const size_t skip = size > 8 ? size - 8 : 0;
        // All bytes 0xFF read as -1 in 8 bytes, but as 255 in one byte, since shorter integers
        // stay unsigned.
        return PropertyValue(static_cast<int64_t>(number(at + skip, size - skip)));
    }

    std::optional<PropertyValue> real(size_t at, uint8_t low)
    {
        // A 4-byte float is widened to double.
        if (low == 2 && has(at, 4))
            return PropertyValue(double{std::bit_cast<float>(static_cast<uint32_t>(number(at, 4)))});
        if (low == 3 && has(at, 8))
            return PropertyValue(std::bit_cast<double>(number(at, 8)));
        return fail("bad real in binary property list");
    }

    std::optional<PropertyValue> date(uint8_t marker, size_t at)
    {
        if (marker != 0x33 || !has(at, 8))
            return fail("bad date in binary property list");
        const double seconds = std::bit_cast<double>(number(at, 8));
        // Written as a negated range test so that NaN fails too.
        if (!(seconds >= kPropertyDateFirst && seconds < kPropertyDateEnd))
            return fail("date out of range in binary property list");
        return PropertyValue(PropertyDate{seconds});
    }

    // The bytes of a data or ASCII string object; `truncated` is the reason when they run past
    // the end.
    std::optional<std::string_view> byteRun(uint8_t marker, size_t at, const char* truncated)
    {
        uint64_t count = 0;
        if (!length(marker, at, count) || !has(at, count)) {
            refuse(truncated);
            return std::nullopt;
        }
        // Charged before the bytes are copied, so an oversized run is refused before any
        // allocation.
        if (!spend(count))
            return std::nullopt;
        return bytes_.substr(at, count);
    }

    std::optional<PropertyValue> data(uint8_t marker, size_t at)
    {
        const auto run = byteRun(marker, at, "truncated data in binary property list");
        if (!run)
            return std::nullopt;
        const auto* begin = reinterpret_cast<const uint8_t*>(run->data());
        return PropertyValue(PropertyValue::Data(begin, begin + run->size()));
    }

    // Strings hold what the XML form and the writer can hold: no NUL character, and only ASCII
    // in an ASCII string (other bytes would be invalid UTF-8, which the writer drops).
    std::optional<PropertyValue> asciiString(uint8_t marker, size_t at)
    {
        const auto run = byteRun(marker, at, "truncated string in binary property list");
        if (!run)
            return std::nullopt;
        // char may be signed, so the high bit is tested with a mask rather than a comparison.
        if (std::any_of(run->begin(), run->end(), [](char c) { return c == '\0' || (c & 0x80) != 0; }))
            return fail("NUL or non-ASCII byte in ASCII string in binary property list");
        return PropertyValue(std::string(*run));
    }

    std::optional<PropertyValue> utf16String(uint8_t marker, size_t at)
    {
        uint64_t count = 0;
        // count > size / 2 keeps count * 2 from overflowing in the checks that follow.
        if (!length(marker, at, count) || count > bytes_.size() / 2 || !has(at, count * 2))
            return fail("truncated string in binary property list");
        if (!spend(count * 2))
            return std::nullopt;
        std::string text;
        for (uint64_t i = 0; i < count; ++i) {
            uint32_t unit = static_cast<uint32_t>(number(at + 2 * i, 2));
            // A high surrogate followed by a low one is combined. For example, D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count) {
                const uint32_t next = static_cast<uint32_t>(number(at + 2 * (i + 1), 2));
                if (next >= 0xDC00 && next < 0xE000) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
                    ++i;
                }
            }
            // A lone low surrogate, or a high one not followed by a low one, becomes U+FFFD.
            if (unit >= 0xD800 && unit < 0xE000)
                unit = 0xFFFD;  // unpaired surrogate
            if (unit == 0)
                return fail("NUL character in string in binary property list");
            appendUtf8(text, unit);
        }
        return PropertyValue(std::move(text));
    }

    // Counts `count` bytes of string or data against the budget.
    bool spend(uint64_t count) { return budget_.addBytes(count) || refuse(budget_.refusal()); }

    // Reads `count` object references starting at `at`.
    bool references(size_t at, uint64_t count, std::vector<uint64_t>& refs)
    {
        // The division guard keeps count * refSize_ from overflowing.
        if (count > bytes_.size() / refSize_ || !has(at, count * refSize_))
            return false;
        refs.resize(count);
        for (uint64_t i = 0; i < count; ++i)
            refs[i] = number(at + i * refSize_, refSize_);
        return true;
    }

    std::optional<PropertyValue> array(uint8_t marker, size_t at, int depth)
    {
        uint64_t count = 0;
        std::vector<uint64_t> refs;
        if (!length(marker, at, count) || !references(at, count, refs))
            return fail("truncated array in binary property list");
        PropertyValue::Array items;
        items.reserve(refs.size());
        for (uint64_t ref : refs) {
            auto item = object(ref, depth + 1);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
        return PropertyValue(std::move(items));
    }

    std::optional<PropertyValue> dictionary(uint8_t marker, size_t at, int depth)
    {
        uint64_t count = 0;
        std::vector<uint64_t> refs;
        // count > size keeps count * 2 from overflowing. The references hold all keys first, then
        // all values: key i is refs[i], and its value is refs[count + i].
        if (!length(marker, at, count) || count > bytes_.size() || !references(at, count * 2, refs))
            return fail("truncated dictionary in binary property list");
        PropertyValue::Dictionary entries;
        for (uint64_t i = 0; i < count; ++i) {
            auto key = object(refs[i], depth + 1);
            if (!key)
                return std::nullopt;
            if (!key->string())
                return fail("dictionary key is not a string");
            auto value = object(refs[count + i], depth + 1);
            if (!value)
                return std::nullopt;
            // A repeated key keeps the value read last.
            entries[*key->string()] = std::move(*value);
        }
        return PropertyValue(std::move(entries));
    }

    std::string_view bytes_;
    std::string error_;
    uint8_t offsetSize_ = 0;
    uint8_t refSize_ = 0;
    uint64_t objectCount_ = 0;
    uint64_t topObject_ = 0;
    uint64_t offsetTable_ = 0;
    std::vector<bool> onPath_;  // objects being read on the current path, to catch cycles
    // One budget for the whole parse, charged for every object visit and every string or data
    // byte.
    PropertyListBudget budget_;
};

} // namespace

std::optional<PropertyValue> parseBinaryPropertyList(std::string_view bytes, std::string& error)
{
    BinaryReader reader(bytes);
    auto value = reader.parse();
    // `error` is written only on failure.
    if (!value)
        error = reader.error();
    return value;
}
