#pragma once
// An e-mail as the mail composer collects it, and its encoding as an RFC 5322 message with MIME
// parts: multipart/mixed holding the body and one part per attachment, every part in base64.
// Values that would otherwise reach a header line raw are checked or encoded, so no value can
// add a header: the subject is folded to one line and sent as encoded words when it is not plain
// ASCII, attachment names use RFC 2231 encoding, display names are quoted or encoded, and
// addresses and MIME types that do not match their strict forms are refused.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct MailAttachment {
    std::vector<uint8_t> data;
    std::string mimeType;  // "type/subtype"
    std::string fileName;
};

struct MailMessage {
    std::string subject;
    std::string body;
    bool bodyIsHTML = false;
    // Each a plain address or the display-name form (see parseMailbox).
    std::vector<std::string> toRecipients;
    std::vector<std::string> ccRecipients;
    std::vector<std::string> bccRecipients;
    std::vector<MailAttachment> attachments;
};

// What the sender adds to every message; the composer fills it, tests fix it.
struct MailEnvelope {
    std::string from;  // an address
    std::string date;  // RFC 5322 date-time, e.g. "Tue, 02 Jan 2024 10:00:00 +0000"
    std::string messageId;  // without the angle brackets
    std::string boundary;  // multipart boundary: 1 to 70 of [A-Za-z0-9'()+_,-./:=?]
};

// 16 random hex digits: unique message ids, boundaries and file names without a shared counter.
std::string randomMailToken();

// A plain address "local@domain": local part of RFC 5322's atom characters and dots, domain of
// letters, digits, hyphens and dots. Display names and quoted forms are not taken.
bool isValidMailAddress(const std::string& address);

struct MailMailbox {
    std::string displayName;  // "" when none was given
    std::string address;  // a plain address
};

// A recipient as people write one: a plain address, or a display name and the address in angle
// brackets ("Alice Example <alice@example.org>"; the name may be in double quotes, where a
// backslash takes the next character as it is). None when it is neither, or when the name holds a
// control character (a line break could add a header).
std::optional<MailMailbox> parseMailbox(std::string_view text);

// The recipients of a field where they are separated by commas or semicolons (not inside a quoted
// display name), blanks around them dropped.
std::vector<std::string> recipientsIn(std::string_view field);

// The message text with CRLF line ends, or none with `error` set to the reason.
std::optional<std::string> encodeMailMessage(const MailMessage& message, const MailEnvelope& envelope, std::string& error);
