#include "MailBodyText.h"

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

// The lower-case name of the tag written inside `<` and `>`, with a leading "/" for an end tag.
std::string tagName(std::string_view tag)
{
    std::string name;
    size_t i = 0;
    if (!tag.empty() && tag[0] == '/')
        name += tag[i++];
    for (; i < tag.size() && std::isalnum(static_cast<unsigned char>(tag[i])); ++i)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(tag[i])));
    return name;
}

// The value of the tag's href attribute, decoded; "" when it has none.
std::string hrefOf(std::string_view tag)
{
    size_t at = 0;
    while ((at = tag.find("href", at)) != std::string_view::npos) {
        at += 4;
        size_t i = tag.find_first_not_of(" \t\r\n", at);
        if (i == std::string_view::npos || tag[i] != '=')
            continue;
        i = tag.find_first_not_of(" \t\r\n", i + 1);
        if (i == std::string_view::npos)
            return {};
        const bool quoted = tag[i] == '"' || tag[i] == '\'';
        const size_t start = quoted ? i + 1 : i;
        const size_t end = quoted ? tag.find(tag[i], start) : tag.find_first_of(" \t\r\n", start);
        return unescaped(tag.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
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
        const size_t close = c == '<' ? html.find('>', i) : std::string_view::npos;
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
            linkAddress = hrefOf(tag);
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
        while (linked < links.size() && text.substr(i, shownLinks[linked].size()) != shownLinks[linked])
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
