/*
 * Turns a MailMessage and its envelope into RFC 5322 text and reads the recipient strings people
 * type. encodeMailMessage first checks the envelope and every attachment's MIME type. It then
 * writes From, then To, Cc and Bcc (each recipient reparsed by parseMailbox and rebuilt), then the
 * subject, date, id and MIME headers. After those come one base64 part for the body and one per
 * attachment, closed by the final delimiter. The helpers keep no state between calls;
 * randomMailToken draws fresh values from std::random_device on each call.
 */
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
// 42 bytes give 56 base64 characters; with "=?UTF-8?B?" (10) and "?=" (2) a word is 68, and
// "Subject: " (9) makes 77.
constexpr size_t kEncodedWordBytes = 42;  // 56 base64 characters: "Subject: " and a word fit in 78
constexpr size_t kPlainSubjectLength = 68;  // "Subject: " + 68 fits the recommended 78

bool isAtomCharacter(unsigned char c)
{
    return std::isalnum(c) || std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr;
}

bool isTokenCharacter(unsigned char c)
{
    // Used only for MIME types; '.' and '+' let "image/svg+xml" pass, while ';' and blanks refuse
    // any parameters.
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
    // "a.b" passes; "", ".a", "a." and "a..b" fail.
    if (text.empty() || text.front() == '.' || text.back() == '.' || text.find("..") != std::string_view::npos)
        return false;
    return std::all_of(text.begin(), text.end(), [&](unsigned char c) { return c == '.' || allowed(c); });
}

bool isValidMimeType(const std::string& type)
{
    const size_t slash = type.find('/');
    // A slash with text on both sides and no second slash: "text/plain" passes, "text/", "/plain"
    // and "a/b/c" fail.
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
        // The flag makes a run collapse: "a\r\n\tb" becomes "a b".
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
        // Steps back while the cut would fall on a UTF-8 continuation byte (10xxxxxx). With 41
        // ASCII bytes then "é" (C3 A9), take 42 lands on A9 and drops to 41. The take > 1 bound
        // keeps at least one byte, so malformed input still makes progress.
        while (take < text.size() && take > 1 && (static_cast<unsigned char>(text[take]) & 0xc0) == 0x80)
            --take;
        // Each further word starts a folded continuation line; RFC 2047 decoders drop the
        // whitespace between adjacent encoded words.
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
    // A plain subject holding "=?" is encoded too, so readers do not decode it as an encoded word.
    // Subjects over 68 characters go the encoded path, which can fold.
    if (isPrintableASCII(line) && line.size() <= kPlainSubjectLength && line.find("=?") == std::string::npos)
        return line;
    return encodedWords(line);
}

// A parameter such as `filename`: quoted when plain, RFC 2231 percent-encoded UTF-8 otherwise.
std::string fileNameParameter(const char* name, const std::string& value)
{
    // An empty name is not plain, so it yields `name*=UTF-8''` with nothing after.
    const bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](unsigned char c) {
        return std::isalnum(c) || std::strchr(" ._-()", c) != nullptr;
    });
    if (plain)
        return std::string(name) + "=\"" + value + "\"";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded = std::string(name) + "*=UTF-8''";
    // Each UTF-8 byte is escaped on its own: "é" becomes "%C3%A9" and a space becomes "%20".
    for (const unsigned char c : value) {
        if (std::isalnum(c) || std::strchr("!#$&+-.^_`|~", c))
            encoded += static_cast<char>(c);
        else
            encoded += {'%', kHex[c >> 4], kHex[c & 15]};
    }
    return encoded;
}

// A display name as a header takes it: as it is when it is words of atom characters, quoted when
// it is other ASCII, encoded words otherwise.
std::string headerPhrase(const std::string& name)
{
    if (!isPrintableASCII(name))
        return encodedWords(name);
    const bool atoms = name.find("=?") == std::string::npos &&
                       std::all_of(name.begin(), name.end(), [](unsigned char c) { return c == ' ' || isAtomCharacter(c); });
    if (atoms)
        return name;
    // Backslash and quote are escaped: a"b becomes "a\"b".
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

bool appendAddressHeader(std::string& out, const char* name, const std::vector<std::string>& recipients,
                         std::string& error)
{
    // An empty list writes no header at all, so no bare "Cc:" line appears.
    if (recipients.empty())
        return true;
    std::vector<std::string> mailboxes;
    for (const auto& recipient : recipients) {
        const std::optional<MailMailbox> mailbox = parseMailbox(recipient);
        // Stops at the first recipient that does not parse; `out` is untouched, since headers are
        // only written after all parse.
        if (!mailbox) {
            error = std::string("not a mail address in ") + name;
            return false;
        }
        mailboxes.push_back(mailbox->displayName.empty()
                                ? mailbox->address
                                : headerPhrase(mailbox->displayName) + " <" + mailbox->address + ">");
    }
    out += std::string(name) + ": ";
    for (size_t i = 0; i < mailboxes.size(); ++i)
        out += (i ? ",\r\n " : "") + mailboxes[i];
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
    // Only the first failing check's reason is kept; attachments are examined only when the
    // envelope passed.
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

std::string_view withoutBlanksAround(std::string_view text)
{
    // Only spaces and tabs are trimmed; an all-blank text gives an empty view.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The display name written before the angle brackets, without its quotes; none when it is not one.
std::optional<std::string> unquotedDisplayName(std::string_view text)
{
    if (!(text.size() >= 2 && text.front() == '"' && text.back() == '"')) {
        if (text.find_first_of("\"<>") != std::string_view::npos)
            return std::nullopt;
        return std::string(text);
    }
    std::string name;
    // Walks the inner characters only; a bare quote inside is refused. A backslash moves to the
    // next character and keeps it as it is, so "A\"B" in quotes yields A"B.
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '"')
            return std::nullopt;
        if (text[i] == '\\' && ++i + 1 == text.size())
            return std::nullopt;  // the backslash took the closing quote
        name += text[i];
    }
    return name;
}

} // namespace

bool isValidMailAddress(const std::string& address)
{
    const size_t at = address.find('@');
    // The first '@' splits the address, so a second '@' lands in the domain and fails there. 254
    // caps the whole address and 64 the local part.
    if (at == std::string::npos || address.size() > 254 || at > 64)
        return false;
    const std::string_view local(address.data(), at);
    const std::string_view domain = std::string_view(address).substr(at + 1);
    return isDottedRuns(local, isAtomCharacter) &&
           isDottedRuns(domain, [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

std::optional<MailMailbox> parseMailbox(std::string_view text)
{
    text = withoutBlanksAround(text);
    // Runs after trimming, so a tab or line break inside the text refuses it.
    if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return std::nullopt;
    // Text not ending in '>' must be a plain address; empty text fails isValidMailAddress.
    if (text.empty() || text.back() != '>') {
        if (!isValidMailAddress(std::string(text)))
            return std::nullopt;
        return MailMailbox{{}, std::string(text)};
    }
    const size_t open = text.rfind('<');
    if (open == std::string_view::npos)
        return std::nullopt;
    std::string address(text.substr(open + 1, text.size() - open - 2));
    std::optional<std::string> name = unquotedDisplayName(withoutBlanksAround(text.substr(0, open)));
    if (!name || !isValidMailAddress(address))
        return std::nullopt;
    return MailMailbox{std::move(*name), std::move(address)};
}

std::vector<std::string> recipientsIn(std::string_view field)
{
    std::vector<std::string> recipients;
    const auto take = [&](std::string_view recipient) {
        recipient = withoutBlanksAround(recipient);
        if (!recipient.empty())
            recipients.emplace_back(recipient);
    };
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // Skips the escaped character, so \" inside quotes does not end the quoted name.
        if (quoted && c == '\\')
            ++i;  // the next character as it is
        else if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == ',' || c == ';')) {
            take(field.substr(start, i - start));
            start = i + 1;
        }
    }
    take(field.substr(start));
    return recipients;
}

std::string randomMailToken()
{
    std::random_device device;
    // Two draws fill the high and low 32 bits; "%016llx" zero-pads to 16 digits, and the 17th byte
    // holds the terminator.
    const uint64_t value = uint64_t(device()) << 32 | device();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::optional<std::string> encodeMailMessage(const MailMessage& message, const MailEnvelope& envelope, std::string& error)
{
    // Cleared first, so a reason left from an earlier call never survives a success.
    error.clear();
    if (!checkEnvelope(message, envelope, error))
        return std::nullopt;
    // From was checked as a plain address, so it is written as it stands.
    std::string out = "From: " + envelope.from + kCRLF;
    if (!appendAddressHeader(out, "To", message.toRecipients, error) ||
        !appendAddressHeader(out, "Cc", message.ccRecipients, error) ||
        !appendAddressHeader(out, "Bcc", message.bccRecipients, error))
        return std::nullopt;
    out += "Subject: " + subjectHeader(message.subject) + kCRLF;
    out += "Date: " + envelope.date + kCRLF;
    out += "Message-ID: <" + envelope.messageId + ">" + kCRLF;
    out += "MIME-Version: 1.0\r\n";
    // The boundary is quoted since its allowed set includes characters such as '(' and ':'.
    out += "Content-Type: multipart/mixed; boundary=\"" + envelope.boundary + "\"\r\n\r\n";
    // A preamble that MIME readers skip.
    out += "This is a message in MIME format.\r\n";

    const char* bodyType = message.bodyIsHTML ? "text/html" : "text/plain";
    // The body is always declared UTF-8; base64 carries its bytes and line ends exactly as set.
    appendPart(out, envelope.boundary, std::string("Content-Type: ") + bodyType + "; charset=UTF-8\r\n", message.body);
    for (const auto& attachment : message.attachments) {
        // The file name appears in both the Content-Type name and the Content-Disposition filename
        // parameters.
        const std::string headers = "Content-Type: " + attachment.mimeType + "; " +
                                    fileNameParameter("name", attachment.fileName) + kCRLF +
                                    "Content-Disposition: attachment; " +
                                    fileNameParameter("filename", attachment.fileName) + kCRLF;
        appendPart(out, envelope.boundary, headers, bytesOf(attachment.data));
    }
    // The closing delimiter, with "--" after the boundary, ends the multipart body.
    out += "--" + envelope.boundary + "--" + kCRLF;
    return out;
}
