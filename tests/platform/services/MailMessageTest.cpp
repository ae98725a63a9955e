/*
 * Builds mail messages, encodes them with a fixed envelope through encodeMailMessage, and reads
 * the text back with the test's own MIME reader. This checks header order, part layout and
 * attachment bytes, line endings and lengths, how header values are encoded, and which recipients
 * and MIME types are refused. parseMailbox, recipientsIn and isValidMailAddress are also tested
 * directly against tables of accepted and rejected inputs. Every encode goes through the one
 * kEnvelope, so the Date, Message-ID and boundary are the same in every test.
 */
#include "services/MailMessage.h"

#include "MimeReader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The fixed envelope makes the encoded text repeatable; its Message-ID comes back wrapped in angle
// brackets in the first test.
const MailEnvelope kEnvelope{"someone@localhost", "Tue, 02 Jan 2024 10:00:00 +0000", "1.2@grafona.localhost",
                             "=_grafona_0123456789abcdef"};

// Because 7 is odd, i * 7 modulo 256 takes all 256 values in each run of 256 indices (i = 37 gives
// 259, stored as 3). So the 769 bytes hold every value three times plus one byte, and that spare
// byte leaves a base64 tail that needs padding.
std::vector<uint8_t> everyByteValue()
{
    std::vector<uint8_t> bytes(256 * 3 + 1);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    return bytes;
}

// On failure this reports the encoder's error text but still returns an empty string, so the
// calling test goes on to its own assertions.
std::string encode(const MailMessage& message)
{
    std::string error;
    const std::optional<std::string> text = encodeMailMessage(message, kEnvelope, error);
    EXPECT_TRUE(text) << error;
    return text.value_or("");
}

MailMessage sketchMail()
{
    MailMessage message;
    message.subject = "Sketch for you!";
    message.body = "<html>Here's a sketch I created with the <a href=\"https://grafona.example\">Grafona!</a></html>";
    message.bodyIsHTML = true;
    message.toRecipients = {"friend@example.org", "other.friend@mail.example.com"};
    message.attachments.push_back({everyByteValue(), "image/png", "Grafona.png"});
    return message;
}

TEST(MailMessageTest, PartsAndAttachmentBytesReadBack)
{
    const std::string text = encode(sketchMail());
    const auto message = mime::read(text);
    ASSERT_TRUE(message) << text;

    // The reader keeps header names in the order they appear, so this pins both the set of
    // top-level fields and their sequence.
    EXPECT_EQ(message->headerNames, (std::vector<std::string>{"From", "To", "Subject", "Date", "Message-ID",
                                                              "MIME-Version", "Content-Type"}));
    EXPECT_EQ(message->headers.at("To"), "friend@example.org, other.friend@mail.example.com");
    EXPECT_EQ(message->headers.at("Subject"), "Sketch for you!");
    EXPECT_EQ(message->headers.at("Message-ID"), "<1.2@grafona.localhost>");
    EXPECT_EQ(message->headers.at("MIME-Version"), "1.0");

    ASSERT_EQ(message->parts.size(), 2u);
    EXPECT_EQ(message->parts[0].headers.at("Content-Type"), "text/html; charset=UTF-8");
    EXPECT_EQ(message->parts[0].body, sketchMail().body);
    const mime::Part& png = message->parts[1];
    EXPECT_EQ(png.headers.at("Content-Type"), "image/png; name=\"Grafona.png\"");
    EXPECT_EQ(mime::parameter(png.headers.at("Content-Disposition"), "filename"), "Grafona.png");
    EXPECT_EQ(png.headers.at("Content-Transfer-Encoding"), "base64");
    const std::vector<uint8_t> expected = everyByteValue();
    // The reader hands back the decoded body as a string, so a byte-for-byte match shows the
    // base64 round trip lost or changed nothing.
    EXPECT_EQ(png.body, std::string(expected.begin(), expected.end()));
}

TEST(MailMessageTest, LinesAreCRLFAndShort)
{
    MailMessage message = sketchMail();
    // A 300-character run with no spaces cannot be shortened by breaking at whitespace, yet every
    // line it produces must stay within the 78 limit below.
    message.subject = std::string(300, 'x');
    const std::string text = encode(message);
    size_t start = 0;
    // Each pass takes the text up to the next CRLF and then steps past it, so a CR or LF left
    // inside a line shows up as a bare break.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare line break in: " << line;
        EXPECT_LE(line.size(), 998u);
        // Only lines that begin a multipart Content-Type are exempt from the 78 limit; they are
        // still held to 998.
        if (line.rfind("Content-Type: multipart", 0) != 0) {
            EXPECT_LE(line.size(), 78u) << line;
        }
    }
    // After the loop, start is just past the last CRLF, so equality means no unterminated text
    // follows it.
    EXPECT_EQ(start, text.size()) << "the message ends with CRLF";
}

TEST(MailMessageTest, ValuesCannotAddHeaderFields)
{
    MailMessage message = sketchMail();
    message.subject = "Hi\r\nBcc: victim@example.org\r\n\r\nspoofed body";
    message.attachments[0].fileName = "a\r\nContent-Type: text/html\".png";
    const auto read = mime::read(encode(message));
    ASSERT_TRUE(read);
    EXPECT_EQ(std::count(read->headerNames.begin(), read->headerNames.end(), "Bcc"), 0);
    // Each run of line breaks folds into one space: the single CRLF and the double CRLF both
    // become " ".
    EXPECT_EQ(mime::decodeEncodedWords(read->headers.at("Subject")), "Hi Bcc: victim@example.org spoofed body");
    ASSERT_EQ(read->parts.size(), 2u);
    // Three fields means the file name added none of its own. It reads back whole inside the
    // filename parameter, line break and quote included.
    EXPECT_EQ(read->parts[1].headers.size(), 3u);
    EXPECT_EQ(mime::parameter(read->parts[1].headers.at("Content-Disposition"), "filename"),
              "a\r\nContent-Type: text/html\".png");

    struct Refused {
        const char* name;
        void (*spoil)(MailMessage&);
    };
    // Recipients and MIME types are refused outright with an error rather than cleaned up. A lone
    // CR counts as a break too, and so do a comma joining two addresses and a parameter tacked
    // onto a MIME type.
    const Refused refused[] = {
        {"recipient with a line break", [](MailMessage& m) { m.toRecipients = {"a@example.org\r\nBcc: v@example.org"}; }},
        {"display name with a line break",
         [](MailMessage& m) { m.ccRecipients = {"Eve\r\nBcc: v@example.org <eve@example.org>"}; }},
        {"display name with a lone CR", [](MailMessage& m) { m.toRecipients = {"Eve\rBcc: v@example.org <eve@example.org>"}; }},
        {"two recipients in one", [](MailMessage& m) { m.bccRecipients = {"a@example.org,b@example.org"}; }},
        {"MIME type with a line break", [](MailMessage& m) { m.attachments[0].mimeType = "image/png\r\nX-A: 1"; }},
        {"MIME type with a parameter", [](MailMessage& m) { m.attachments[0].mimeType = "text/html; charset=x"; }},
    };
    for (const auto& c : refused) {
        MailMessage spoiled = sketchMail();
        c.spoil(spoiled);
        std::string error;
        EXPECT_FALSE(encodeMailMessage(spoiled, kEnvelope, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(MailMessageTest, SubjectsThatAreNotPlainASCIIGoAsEncodedWords)
{
    // The first subject is not ASCII. The second is ASCII that looks like an encoded word, so it
    // must be encoded too, or a reader would decode it.
    const std::string subjects[] = {
        "Skizze für dich ✓",
        std::string(40, 'a') + "=?looks encoded?=",
        // Multibyte characters across every word boundary.
        [] {
            std::string s;
            for (int i = 0; i < 60; ++i)
                s += "ü✓";
            return s;
        }(),
    };
    for (const auto& subject : subjects) {
        MailMessage message = sketchMail();
        message.subject = subject;
        const auto read = mime::read(encode(message));
        ASSERT_TRUE(read);
        const std::string& header = read->headers.at("Subject");
        // rfind with position 0 is a prefix test, so the whole header must begin as an encoded
        // word.
        EXPECT_EQ(header.rfind("=?UTF-8?B?", 0), 0u) << header;
        EXPECT_EQ(mime::decodeEncodedWords(header), subject);
    }
}

TEST(MailMessageTest, PlainTextWithoutAttachmentsOrBody)
{
    MailMessage message;
    message.subject = "Grafona! Feedback";
    const auto read = mime::read(encode(message));
    ASSERT_TRUE(read);
    // A message with no recipients gets no To field at all, not an empty one.
    EXPECT_EQ(read->headers.count("To"), 0u);
    ASSERT_EQ(read->parts.size(), 1u);
    EXPECT_EQ(read->parts[0].headers.at("Content-Type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(read->parts[0].body, "");
}

// A recipient may carry a display name; the header gets it as words, quoted, or as encoded words.
TEST(MailMessageTest, DisplayNamesReachTheHeaderInTheirSafeForm)
{
    struct Case {
        const char* recipient;
        const char* header;
    };
    // Runs of spaces collapse and a bare angle address loses its brackets. A dot forces quoting,
    // and a backslash is doubled inside quotes. A name that looks like an encoded word is quoted
    // so it stays literal, and non-ASCII becomes an encoded word.
    const Case cases[] = {
        {"Alice Example <alice@example.org>", "Alice Example <alice@example.org>"},
        {"  Alice   <alice@example.org>  ", "Alice <alice@example.org>"},
        {"<alice@example.org>", "alice@example.org"},
        {"\"Example, Alice\" <alice@example.org>", "\"Example, Alice\" <alice@example.org>"},
        {"\"Al \\\"Ace\\\" Ex\" <alice@example.org>", "\"Al \\\"Ace\\\" Ex\" <alice@example.org>"},
        {"A. Example <alice@example.org>", "\"A. Example\" <alice@example.org>"},
        {"A\\B <alice@example.org>", "\"A\\\\B\" <alice@example.org>"},
        {"=?UTF-8?B?QQ==?= <alice@example.org>", "\"=?UTF-8?B?QQ==?=\" <alice@example.org>"},
        {"J\xc3\xbcrgen <j@example.org>", "=?UTF-8?B?SsO8cmdlbg==?= <j@example.org>"},
    };
    for (const Case& c : cases) {
        MailMessage message = sketchMail();
        message.toRecipients = {c.recipient};
        const auto read = mime::read(encode(message));
        ASSERT_TRUE(read) << c.recipient;
        EXPECT_EQ(read->headers.at("To"), c.header) << c.recipient;
    }
}

TEST(MailMessageTest, RecipientForms)
{
    const std::pair<const char*, bool> mailboxes[] = {
        {"a@b", true}, {"Alice <a@b>", true}, {"\"<Alice>\" <a@b>", true}, {"Alice <a@b", false},
        {"Alice a@b>", false}, {"Alice <a b@c>", false}, {"<Alice> <a@b>", false}, {"Al\"ice <a@b>", false},
        {"\"Alice\\\" <a@b>", false}, {"Alice\n <a@b>", false}, {"Alice <a@b>\r\n", false}, {"Alice\x7f <a@b>", false},
    };
    for (const auto& [text, valid] : mailboxes)
        EXPECT_EQ(parseMailbox(text).has_value(), valid) << text;

    // Commas and semicolons split the list only outside quotes. Each piece is trimmed, and the
    // empty piece between ",," is dropped.
    EXPECT_EQ(recipientsIn(" a@b ; \"B, \\\"C\\\"; D\" <d@e>,, f@g "),
              (std::vector<std::string>{"a@b", "\"B, \\\"C\\\"; D\" <d@e>", "f@g"}));
    // Outside quotes a backslash is a character like any other.
    EXPECT_EQ(recipientsIn("a\\,b@c"), (std::vector<std::string>{"a\\", "b@c"}));
}

TEST(MailMessageTest, AddressForms)
{
    // Plus signs and apostrophes pass. A leading, trailing or doubled dot fails, and so does an
    // underscore in the domain, a quoted local part or a trailing CRLF.
    const std::pair<const char*, bool> cases[] = {
        {"a@b", true}, {"first.last+tag@sub.example.org", true}, {"o'brien@example.ie", true},
        {"", false}, {"@example.org", false}, {"a@", false}, {"a@@b", false}, {".a@b", false}, {"a.@b", false},
        {"a..b@c", false}, {"a@b..c", false}, {"a b@c", false}, {"a@b_c", false}, {"\"q\"@b", false},
        {"a@b\r\n", false},
    };
    for (const auto& [address, valid] : cases)
        EXPECT_EQ(isValidMailAddress(address), valid) << address;
}

} // namespace
