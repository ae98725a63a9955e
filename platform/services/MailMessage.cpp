#include "MailMessage.h"

#include "foundation/Base64.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>

namespace {

constexpr const char* kCRLF = "\r\n";
constexpr size_t kBase64LineLength = 76;
constexpr size_t kEncodedWordBytes = 42;  // 56 base64 characters: "Subject: " and a word fit in 78
constexpr size_t kPlainSubjectLength = 68;  // "Subject: " + 68 fits the recommended 78

bool isAtomCharacter(unsigned char c)
{
    return std::isalnum(c) || std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr;
}

bool isTokenCharacter(unsigned char c)
{
    return std::isalnum(c) || std::strchr("!#$&-^_.+", c) != nullptr;
}

bool isPrintableASCII(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
}

// Dot-separated runs of `allowed` characters, no run empty.
template <class Allowed>
bool isDottedRuns(std::string_view text, Allowed allowed)
{
    if (text.empty() || text.front() == '.' || text.back() == '.' || text.find("..") != std::string_view::npos)
        return false;
    return std::all_of(text.begin(), text.end(), [&](unsigned char c) { return c == '.' || allowed(c); });
}

bool isValidMimeType(const std::string& type)
{
    const size_t slash = type.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == type.size())
        return false;
    return std::all_of(type.begin(), type.end(), [&](unsigned char c) { return c == '/' || isTokenCharacter(c); }) &&
           type.find('/', slash + 1) == std::string::npos;
}

bool isValidBoundary(const std::string& boundary)
{
    return !boundary.empty() && boundary.size() <= 70 &&
           std::all_of(boundary.begin(), boundary.end(),
                       [](unsigned char c) { return std::isalnum(c) || std::strchr("'()+_,-./:=?", c) != nullptr; });
}

// Every control character (CR and LF among them) becomes one space, runs of them one space.
std::string foldedToOneLine(const std::string& text)
{
    std::string line;
    bool inControl = false;
    for (const unsigned char c : text) {
        const bool control = c < 0x20 || c == 0x7f;
        if (!control)
            line += static_cast<char>(c);
        else if (!inControl)
            line += ' ';
        inControl = control;
    }
    return line;
}

// RFC 2047 encoded words of at most kEncodedWordBytes bytes each, never splitting a UTF-8
// character, on folded continuation lines.
std::string encodedWords(std::string_view text)
{
    std::string out;
    while (!text.empty()) {
        size_t take = std::min(kEncodedWordBytes, text.size());
        while (take < text.size() && take > 1 && (static_cast<unsigned char>(text[take]) & 0xc0) == 0x80)
            --take;
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + base64Encode(text.substr(0, take)) + "?=";
        text.remove_prefix(take);
    }
    return out;
}

std::string subjectHeader(const std::string& subject)
{
    const std::string line = foldedToOneLine(subject);
    if (isPrintableASCII(line) && line.size() <= kPlainSubjectLength && line.find("=?") == std::string::npos)
        return line;
    return encodedWords(line);
}

// A parameter such as `filename`: quoted when plain, RFC 2231 percent-encoded UTF-8 otherwise.
std::string fileNameParameter(const char* name, const std::string& value)
{
    const bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](unsigned char c) {
        return std::isalnum(c) || std::strchr(" ._-()", c) != nullptr;
    });
    if (plain)
        return std::string(name) + "=\"" + value + "\"";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded = std::string(name) + "*=UTF-8''";
    for (const unsigned char c : value) {
        if (std::isalnum(c) || std::strchr("!#$&+-.^_`|~", c))
            encoded += static_cast<char>(c);
        else
            encoded += {'%', kHex[c >> 4], kHex[c & 15]};
    }
    return encoded;
}

bool appendAddressHeader(std::string& out, const char* name, const std::vector<std::string>& addresses,
                         std::string& error)
{
    if (addresses.empty())
        return true;
    for (const auto& address : addresses) {
        if (!isValidMailAddress(address)) {
            error = std::string("not a plain mail address in ") + name;
            return false;
        }
    }
    out += std::string(name) + ": ";
    for (size_t i = 0; i < addresses.size(); ++i)
        out += (i ? ",\r\n " : "") + addresses[i];
    out += kCRLF;
    return true;
}

void appendPart(std::string& out, const std::string& boundary, const std::string& headers, std::string_view bytes)
{
    out += "--" + boundary + kCRLF + headers + "Content-Transfer-Encoding: base64\r\n\r\n";
    // The line end before the next delimiter belongs to the delimiter: an empty part needs one.
    out += bytes.empty() ? std::string(kCRLF) : base64Encode(bytes, kBase64LineLength, kCRLF);
}

std::string_view bytesOf(const std::vector<uint8_t>& data)
{
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

bool checkEnvelope(const MailMessage& message, const MailEnvelope& envelope, std::string& error)
{
    if (!isValidMailAddress(envelope.from))
        error = "not a plain mail address in From";
    else if (!isValidMailAddress(envelope.messageId))
        error = "a message id must have the form left@right";
    else if (envelope.date.empty() || !isPrintableASCII(envelope.date))
        error = "the date must be one line of ASCII";
    else if (!isValidBoundary(envelope.boundary))
        error = "the boundary must be 1 to 70 boundary characters";
    for (const auto& attachment : message.attachments)
        if (error.empty() && !isValidMimeType(attachment.mimeType))
            error = "an attachment's MIME type must have the form type/subtype";
    return error.empty();
}

} // namespace

bool isValidMailAddress(const std::string& address)
{
    const size_t at = address.find('@');
    if (at == std::string::npos || address.size() > 254 || at > 64)
        return false;
    const std::string_view local(address.data(), at);
    const std::string_view domain = std::string_view(address).substr(at + 1);
    return isDottedRuns(local, isAtomCharacter) &&
           isDottedRuns(domain, [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

std::string randomMailToken()
{
    std::random_device device;
    const uint64_t value = uint64_t(device()) << 32 | device();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::optional<std::string> encodeMailMessage(const MailMessage& message, const MailEnvelope& envelope, std::string& error)
{
    error.clear();
    if (!checkEnvelope(message, envelope, error))
        return std::nullopt;
    std::string out = "From: " + envelope.from + kCRLF;
    if (!appendAddressHeader(out, "To", message.toRecipients, error) ||
        !appendAddressHeader(out, "Cc", message.ccRecipients, error) ||
        !appendAddressHeader(out, "Bcc", message.bccRecipients, error))
        return std::nullopt;
    out += "Subject: " + subjectHeader(message.subject) + kCRLF;
    out += "Date: " + envelope.date + kCRLF;
    out += "Message-ID: <" + envelope.messageId + ">" + kCRLF;
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + envelope.boundary + "\"\r\n\r\n";
    out += "This is a message in MIME format.\r\n";

    const char* bodyType = message.bodyIsHTML ? "text/html" : "text/plain";
    appendPart(out, envelope.boundary, std::string("Content-Type: ") + bodyType + "; charset=UTF-8\r\n", message.body);
    for (const auto& attachment : message.attachments) {
        const std::string headers = "Content-Type: " + attachment.mimeType + "; " +
                                    fileNameParameter("name", attachment.fileName) + kCRLF +
                                    "Content-Disposition: attachment; " +
                                    fileNameParameter("filename", attachment.fileName) + kCRLF;
        appendPart(out, envelope.boundary, headers, bytesOf(attachment.data));
    }
    out += "--" + envelope.boundary + "--" + kCRLF;
    return out;
}
