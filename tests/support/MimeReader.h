#pragma once
// Reads back the messages the mail encoder writes, independently of it: header fields (unfolded),
// the multipart/mixed parts, base64 bodies and RFC 2047 encoded words.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mime {

struct Part {
    std::map<std::string, std::string> headers;  // names as written; values unfolded
    std::string body;  // decoded
};

struct Message {
    std::map<std::string, std::string> headers;
    std::vector<std::string> headerNames;  // in order, to see that no extra field appeared
    std::vector<Part> parts;
};

inline std::string decodeBase64(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t value = alphabet.find(c);
        if (value == std::string::npos)
            continue;  // line ends and padding
        bits = bits << 6 | uint32_t(value);
        if (++count == 4) {
            out += char(bits >> 16), out += char(bits >> 8 & 0xff), out += char(bits & 0xff);
            bits = 0, count = 0;
        }
    }
    if (count == 2)
        out += char(bits >> 4);
    if (count == 3)
        out += char(bits >> 10), out += char(bits >> 2 & 0xff);
    return out;
}

// "=?UTF-8?B?...?=" words separated by folding white space; plain text stays as it is.
inline std::string decodeEncodedWords(const std::string& value)
{
    if (value.rfind("=?UTF-8?B?", 0) != 0)
        return value;
    std::string out;
    for (size_t at = 0; (at = value.find("=?UTF-8?B?", at)) != std::string::npos;) {
        const size_t end = value.find("?=", at + 10);
        out += decodeBase64(value.substr(at + 10, end - at - 10));
        at = end + 2;
    }
    return out;
}

// Splits "Name: value" lines up to the blank line; continuation lines join their field with the
// CRLF removed (RFC 5322 unfolding). Returns the offset after the blank line.
inline size_t readHeaders(const std::string& text, size_t at, std::map<std::string, std::string>& headers,
                          std::vector<std::string>* order = nullptr)
{
    std::string last;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        if (line.empty())
            break;
        if (line[0] == ' ' || line[0] == '\t') {
            headers[last] += line;
            continue;
        }
        const size_t colon = line.find(':');
        last = line.substr(0, colon);
        headers[last] = line.substr(colon + 2);
        if (order)
            order->push_back(last);
    }
    return at;
}

// The value of `name="..."` or `name*=UTF-8''...` in a header value, decoded.
inline std::string parameter(const std::string& value, const std::string& name)
{
    if (size_t at = value.find(name + "=\""); at != std::string::npos) {
        at += name.size() + 2;
        return value.substr(at, value.find('"', at) - at);
    }
    size_t at = value.find(name + "*=UTF-8''");
    if (at == std::string::npos)
        return {};
    std::string out;
    for (at += name.size() + 9; at < value.size() && value[at] != ';'; ++at) {
        if (value[at] != '%') {
            out += value[at];
            continue;
        }
        out += char(std::stoi(value.substr(at + 1, 2), nullptr, 16));
        at += 2;
    }
    return out;
}

inline std::optional<Message> read(const std::string& text)
{
    Message message;
    size_t at = readHeaders(text, 0, message.headers, &message.headerNames);
    const std::string boundary = parameter(message.headers["Content-Type"], "boundary");
    if (boundary.empty())
        return std::nullopt;
    const std::string delimiter = "\r\n--" + boundary;
    size_t start = text.find(delimiter, at - 2);
    while (start != std::string::npos && text.compare(start + delimiter.size(), 2, "--") != 0) {
        const size_t partStart = start + delimiter.size() + 2;
        const size_t next = text.find(delimiter, partStart);
        if (next == std::string::npos)
            return std::nullopt;
        Part part;
        const size_t bodyStart = readHeaders(text, partStart, part.headers);
        part.body = bodyStart >= next ? std::string() : decodeBase64(text.substr(bodyStart, next - bodyStart));
        message.parts.push_back(std::move(part));
        start = next;
    }
    return start == std::string::npos ? std::nullopt : std::optional<Message>(std::move(message));
}

} // namespace mime
