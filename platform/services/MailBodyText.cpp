#include "MailBodyText.h"

#include "foundation/StringPieces.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace {

// The characters the sent HTML escapes, and the entities read back.
constexpr std::array<std::pair<char, std::string_view>, 5> kEntities{{
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"},
}};

constexpr std::string_view kTextSpecials = "&<>";
constexpr std::string_view kAttributeSpecials = "&<>\"";

void appendEscaped(std::string& out, std::string_view text, std::string_view specials)
{
    for (const char c : text) {
        if (specials.find(c) == std::string_view::npos) {
            out += c;
            continue;
        }
        const auto entity = std::find_if(kEntities.begin(), kEntities.end(), [c](const auto& e) { return e.first == c; });
        out += entity->second;
    }
}

// `text` with the entities of kEntities decoded; other entities stay as they are.
std::string unescaped(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        bool decoded = false;
        for (const auto& [character, entity] : kEntities) {
            if (text.substr(i, entity.size()) == entity) {
                out += character;
                i += entity.size() - 1;
                decoded = true;
                break;
            }
        }
        if (!decoded)
            out += text[i];
    }
    return out;
}

std::string shownLink(const MailLink& link)
{
    return link.text == link.address ? link.text : link.text + " (" + link.address + ")";
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The lower-case name of the tag written inside `<` and `>`, with a leading "/" for an end tag.
std::string tagName(std::string_view tag)
{
    const size_t start = !tag.empty() && tag[0] == '/' ? 1 : 0;
    size_t end = start;
    while (end < tag.size() && std::isalnum(static_cast<unsigned char>(tag[end])))
        ++end;
    return std::string(tag.substr(0, start)) + asciiLowerCase(tag.substr(start, end - start));
}

size_t skipBlanks(std::string_view text, size_t at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

// The attribute value that starts at `at` (quoted or not, not yet decoded); `at` moves past it.
std::string_view attributeValueAt(std::string_view tag, size_t& at)
{
    const bool quoted = at < tag.size() && (tag[at] == '"' || tag[at] == '\'');
    const size_t start = quoted ? at + 1 : at;
    size_t end = start;
    while (end < tag.size() && (quoted ? tag[end] != tag[at] : !isBlank(tag[end])))
        ++end;
    at = quoted && end < tag.size() ? end + 1 : end;
    return tag.substr(start, end - start);
}

// Where the tag that opens at `open` ends: its first `>` outside a quoted attribute value, as
// HTML reads it (`<a title="a>b">` is one tag); npos when the tag never ends.
size_t tagEnd(std::string_view html, size_t open)
{
    for (size_t i = open + 1; i < html.size(); ++i) {
        if (html[i] == '>')
            return i;
        if (html[i] != '=')
            continue;
        const size_t value = skipBlanks(html, i + 1);
        const bool quoted = value < html.size() && (html[value] == '"' || html[value] == '\'');
        i = quoted ? html.find(html[value], value + 1) : value - 1;
        if (i == std::string_view::npos)
            break;
    }
    return std::string_view::npos;
}

// The value of the tag's attribute `name` (lower case), decoded; "" when it has none. Attribute
// names are read as HTML reads them, case-insensitively, so that a name inside another attribute's
// value or a longer name that ends in `name` is not taken for it.
std::string attributeOf(std::string_view tag, std::string_view name)
{
    size_t i = tagName(tag).size();
    while (i < tag.size()) {
        if (isBlank(tag[i]) || tag[i] == '/') {
            ++i;
            continue;
        }
        const size_t nameStart = i;
        while (i < tag.size() && !isBlank(tag[i]) && tag[i] != '=' && tag[i] != '/')
            ++i;
        const std::string attribute = asciiLowerCase(tag.substr(nameStart, i - nameStart));
        i = skipBlanks(tag, i);
        std::string_view value;
        if (i < tag.size() && tag[i] == '=') {
            i = skipBlanks(tag, i + 1);
            value = attributeValueAt(tag, i);
        }
        if (attribute == name)
            return unescaped(value);
    }
    return {};
}

} // namespace

MailBodyText mailBodyText(std::string_view html)
{
    MailBodyText shown;
    std::string pending;  // text not yet decoded
    size_t linkStart = std::string::npos;  // where the text of the open link begins
    std::string linkAddress;
    const auto flush = [&] {
        shown.text += unescaped(pending);
        pending.clear();
    };
    for (size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        const size_t close = c == '<' ? tagEnd(html, i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            // HTML takes line ends in its source as blanks.
            pending += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
            continue;
        }
        flush();
        const std::string_view tag = html.substr(i + 1, close - i - 1);
        const std::string name = tagName(tag);
        if (name == "br") {
            shown.text += '\n';
        } else if (name == "a") {
            linkStart = shown.text.size();
            linkAddress = attributeOf(tag, "href");
        } else if (name == "/a" && linkStart != std::string::npos) {
            MailLink link{shown.text.substr(linkStart), std::move(linkAddress)};
            if (!link.address.empty()) {
                shown.text.replace(linkStart, std::string::npos, shownLink(link));
                shown.links.push_back(std::move(link));
            }
            linkStart = std::string::npos;
        }
        i = close;
    }
    flush();
    return shown;
}

std::string mailBodyHTML(std::string_view text, const std::vector<MailLink>& links)
{
    std::vector<std::string> shownLinks;
    for (const MailLink& link : links)
        shownLinks.push_back(shownLink(link));
    std::string html = "<html>";
    for (size_t i = 0; i < text.size();) {
        size_t linked = 0;
        // An empty shown form would match everywhere and take up no text.
        while (linked < links.size() &&
               (shownLinks[linked].empty() || text.substr(i, shownLinks[linked].size()) != shownLinks[linked]))
            ++linked;
        if (linked < links.size()) {
            const MailLink& link = links[linked];
            html += "<a href=\"";
            appendEscaped(html, link.address, kAttributeSpecials);
            html += "\">";
            appendEscaped(html, link.text, kTextSpecials);
            html += "</a>";
            i += shownLinks[linked].size();
        } else {
            if (text[i] == '\n')
                html += "<br/>";
            else
                appendEscaped(html, text.substr(i, 1), kTextSpecials);
            ++i;
        }
    }
    return html + "</html>";
}
