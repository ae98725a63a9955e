/*
 * Tests for the two directions of a mail body. mailBodyText turns HTML into the plain text a user
 * edits: tags are dropped, line breaks become newlines, a few entities are decoded, and each link
 * shows as "text (address)" and is also returned in links. mailBodyHTML goes back: it escapes the
 * typed text and rebuilds a link only where its text still appears followed by its address. The
 * round-trip test checks that the two directions agree for links holding markup characters.
 */
#include "services/MailBodyText.h"

#include <gtest/gtest.h>

namespace {

// These two strings are a pair: kSketchText is what mailBodyText gives for kSketchBody, with the
// &amp; in the href decoded in the shown address. mailBodyHTML rebuilds kSketchBody from
// kSketchText and its link.
const std::string kSketchBody = "<html>Here's a sketch I created with the <a href=\"https://grafona.example/?a=1&amp;b=2\">"
                                "Grafona!</a> app by Ostrevan for iPhone:<br/></html>";
const std::string kSketchText =
    "Here's a sketch I created with the Grafona! (https://grafona.example/?a=1&b=2) app by Ostrevan for iPhone:\n";

TEST(MailBodyTextTest, HTMLShowsAsTextWithLinksAsTheirTextAndAddress)
{
    struct Case {
        const char* html;
        const char* text;
    };
    // Each of CR, LF and tab becomes one space, so CR LF yields two. &copy; is not decoded. Only
    // an attribute named exactly href, in any case, makes a link. A quote that never closes leaves
    // the rest as text.
    const Case cases[] = {
        {"<HTML>a<BR>b<br />c</HTML>", "a\nb\nc"},
        {"Tom &amp; Jerry &lt;3 &quot;hi&quot; &#39;x&#39; &copy;", "Tom & Jerry <3 \"hi\" 'x' &copy;"},
        {"line\r\nend\tof source", "line  end of source"},
        {"<a href='https://x.example'>https://x.example</a>", "https://x.example"},
        {"<a name=\"top\">Top</a> <a href = https://x.example>X</a>", "Top X (https://x.example)"},
        {"<p style=\"color: red\">red</p> 1 < 2", "red 1 < 2"},
        // The href attribute by its name only, in any case.
        {"<a data-href=\"https://evil.example\" href=\"https://good.example\">Go</a>", "Go (https://good.example)"},
        {"<a title=\"see href=x\">Go</a> <a title='href=y' href=z>Z</a>", "Go Z (z)"},
        {"<A HREF=\"https://x.example\">X</A> <a Href = 'https://y.example'>Y</a>", "X (https://x.example) Y (https://y.example)"},
        // A ">" inside a quoted value does not end the tag; outside quotes it does.
        {"<a title=\"a>b\" href=\"https://example.org\">site</a>", "site (https://example.org)"},
        {"<a href='https://example.org/?q=a>b'>site</a>", "site (https://example.org/?q=a>b)"},
        {"<a href=https://x.example>X</a> <b title=>bold</b>", "X (https://x.example) bold"},
        {"<p title=\"never closed>text", "<p title=\"never closed>text"},
    };
    // The streamed HTML names the failing case in the report.
    for (const Case& c : cases)
        EXPECT_EQ(mailBodyText(c.html).text, c.text) << c.html;

    const MailBodyText shown = mailBodyText(kSketchBody);
    EXPECT_EQ(shown.text, kSketchText);
    // ASSERT stops the test before links[0] could be read from an empty vector.
    ASSERT_EQ(shown.links.size(), 1u);
    EXPECT_EQ(shown.links[0].text, "Grafona!");
    EXPECT_EQ(shown.links[0].address, "https://grafona.example/?a=1&b=2");
}

// What the user typed is text, never markup; the link the text still shows stays a link.
TEST(MailBodyTextTest, TheSentHTMLEscapesTheTextAndKeepsTheLinksShown)
{
    const std::vector<MailLink> links = mailBodyText(kSketchBody).links;
    EXPECT_EQ(mailBodyHTML(kSketchText, links), kSketchBody);
    EXPECT_EQ(mailBodyHTML("Tom & Jerry <3\n" + kSketchText, links),
              "<html>Tom &amp; Jerry &lt;3<br/>Here's a sketch I created with the <a href=\"https://grafona.example/"
              "?a=1&amp;b=2\">Grafona!</a> app by Ostrevan for iPhone:<br/></html>");
    // "Grafona!" is followed here by "(elsewhere)" rather than its address, so it stays plain
    // text, and the typed tag is escaped.
    EXPECT_EQ(mailBodyHTML("Grafona! (elsewhere) <a href=\"https://evil.example\">x</a>", links),
              "<html>Grafona! (elsewhere) &lt;a href=\"https://evil.example\"&gt;x&lt;/a&gt;</html>");
    EXPECT_EQ(mailBodyHTML("", {}), "<html></html>");
    // A link with empty text and address matches nothing and leaves the text as typed.
    EXPECT_EQ(mailBodyHTML("a\nb", {{"", ""}}), "<html>a<br/>b</html>") << "a link that shows as nothing";
}

// Characters that HTML takes as markup come back from the sent HTML as they were shown.
TEST(MailBodyTextTest, LinksWithMarkupCharactersSurviveARoundTrip)
{
    // The text and address hold &, <, quotes and a literal "&lt;", so decoding twice or escaping
    // too little would change them.
    const std::vector<MailLink> links{{"Q&A <b> &lt;", "https://x.example/?q=\"a\"&b='c'"}};
    const std::string text = "See Q&A <b> &lt; (https://x.example/?q=\"a\"&b='c') & more";
    const MailBodyText shown = mailBodyText(mailBodyHTML(text, links));
    EXPECT_EQ(shown.text, text);
    ASSERT_EQ(shown.links.size(), 1u);
    EXPECT_EQ(shown.links[0].text, links[0].text);
    EXPECT_EQ(shown.links[0].address, links[0].address);
}

} // namespace
