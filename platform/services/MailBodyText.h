#pragma once
// An HTML message body as the composer shows it, and the HTML sent for what the user made of it.
// Shown: the text without its tags, a line break as a new line, a link as its text followed by its
// address in parentheses, the entities the sent HTML uses decoded. Sent: the text with its HTML
// characters escaped and new lines as line breaks; a link whose shown form is still in the text is
// a link again.

#include <string>
#include <string_view>
#include <vector>

struct MailLink {
    std::string text;
    std::string address;
};

struct MailBodyText {
    std::string text;
    std::vector<MailLink> links;  // the body's links, in order
};

MailBodyText mailBodyText(std::string_view html);
std::string mailBodyHTML(std::string_view text, const std::vector<MailLink>& links);
