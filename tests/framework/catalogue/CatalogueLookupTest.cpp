/*
 * Tests decoding the remote "plovio_apps" catalogue into PlovioItem entries, and two facade
 * lookups over it. Decoding is all or nothing: one bad entry makes decodePlovioItems return no
 * value and log a line naming PlovioItem. facadeWithCatalogue forgets the current facade and
 * writes a host bundle with the widget switch on and, when one is given, the catalogue. It then
 * configures the cloud client, so the new facade reads that catalogue.
 */
#include "../FrameworkTestEnvironment.h"

#include "catalogue/PlovioItem.h"

#include "TestSupport.h"
#include "app/Application.h"

namespace {

class HostDelegate : public ApplicationDelegate {};

// One complete entry; `position` is the JSON text of its widgetYLocation.
std::string entry(const std::string& bundleId, const std::string& title, const std::string& position = "0.25")
{
    // The "extra" key shows unknown keys are ignored. The position is inserted as raw JSON, so a
    // case can pass an integer, an out-of-range number or a string.
    return R"({"bundleId": ")" + bundleId + R"(", "url": "https://ostrevan.net/a", "iconFilename": "a.png",
        "appId": "1234567890", "name": "A", "urlScheme": "a://", "everythingBundle": "e",
        "widgetYLocation": )" + position + R"(, "launchScreenTitle": ")" + title + R"(", "extra": [1]})";
}

class CatalogueLookupTest : public FrameworkTest {
protected:
    CatalogueLookupTest() { Application::sharedApplication().setDelegate(LMRef<ApplicationDelegate>::adopt(new HostDelegate)); }

    // The facade of a process whose remote "plovio_apps" is `catalogue` (none: no value).
    PlovioManager& facadeWithCatalogue(const std::optional<std::string>& catalogue)
    {
        forgetFramework();
        // The widget switch is on in every variant; only the catalogue changes.
        std::map<std::string, std::string> config{{"qvwidget_is_enabled", "true"}};
        if (catalogue)
            config["plovio_apps"] = *catalogue;
        writeHostBundle(config);
        CloudApp::configure({});
        return *PlovioManager::shared();
    }
};

TEST(PlovioItemDecoding, OneBadEntryLosesTheWholeCatalogue)
{
    struct Case {
        const char* name;
        std::string json;
        std::optional<size_t> entries;
    };
    std::string withoutEverything = entry("a", "A");
    // 24 is the length of the key, its value and the comma, so the JSON stays valid but the entry
    // lacks everythingBundle.
    withoutEverything.erase(withoutEverything.find(R"("everythingBundle": "e",)"), 24);
    // An integer position decodes as a float, and -3.4028234e38 is still within float range. 1e39
    // lies beyond the largest float, about 3.4e38, so it fails, as does a quoted position. Keys
    // are matched case-sensitively.
    const Case cases[] = {
        {"two entries, unknown keys ignored", "[" + entry("a", "A") + "," + entry("b", "B") + "]", 2},
        {"empty array", "[]", 0},
        {"integer position", "[" + entry("a", "A", "1") + "]", 1},
        {"largest float position", "[" + entry("a", "A", "-3.4028234e38") + "]", 1},
        {"position beyond float's range", "[" + entry("a", "A") + "," + entry("b", "B", "1e39") + "]", std::nullopt},
        {"position as text", "[" + entry("a", "A") + "," + entry("b", "B", "\"0.5\"") + "]", std::nullopt},
        {"missing everythingBundle", "[" + withoutEverything + "]", std::nullopt},
        {"not an array", entry("a", "A"), std::nullopt},
        {"not JSON", "[{", std::nullopt},
        {"keys differ in case", R"([{"BundleId": "a"}])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureLog log;
        const std::optional<std::vector<PlovioItem>> items = decodePlovioItems(c.json);
        ASSERT_EQ(items.has_value(), c.entries.has_value());
        if (items)
            EXPECT_EQ(items->size(), *c.entries);
        else
            EXPECT_TRUE(log.contains("PlovioItem"));
    }
    const std::vector<PlovioItem> items = *decodePlovioItems("[" + entry("net.x", "X", "1") + "]");
    EXPECT_EQ(items[0].appId, "1234567890");
    EXPECT_EQ(items[0].launchScreenTitle, "X");
    // The integer 1 decodes to 1.0f.
    EXPECT_EQ(items[0].widgetYLocation, 1.0f);
}

TEST_F(CatalogueLookupTest, LaunchNameOfTheFirstEntryContainingTheText)
{
    CaptureLog log;
    PlovioManager& manager = facadeWithCatalogue(
        "[" + entry("net.plovio.brasslane", "Brasslane") + "," + entry("net.plovio.brass", "Brass") + "]");
    // The first entry whose bundle identifier contains the text wins, matched case-sensitively.
    // The empty text returns empty, not the first entry.
    const std::pair<const char*, const char*> cases[] = {
        {"brass", "Brasslane"},           // the first of two matches
        {"net.plovio.brass", "Brasslane"},
        {"lane", "Brasslane"},
        {"Brass", ""},                    // case-sensitive
        {"", ""},                         // the empty text matches nothing
        {"other", ""},
    };
    for (const auto& [text, title] : cases)
        EXPECT_EQ(manager.getLaunchNameForAppWithBundleIdSubstring(text), title) << text;
}

TEST_F(CatalogueLookupTest, WidgetPositionOfTheRunningAppOrMinusOne)
{
    // The host bundle's identifier is "net.plovio.grafona".
    struct Case {
        const char* name;
        std::optional<std::string> catalogue;
        double expected;
    };
    // The 0.3 entry is compared as double(0.3f), because the position is stored as a float and
    // 0.3f widened to double is not 0.3. The lookup needs an exact identifier match, so a longer
    // identifier alone, a bad catalogue or no catalogue each give -1.
    const Case cases[] = {
        {"exact entry", "[" + entry("net.plovio.grafona.lite", "L", "0.9") + "," + entry("net.plovio.grafona", "G", "0.3") + "]",
         double(0.3f)},
        {"integer position", "[" + entry("net.plovio.grafona", "G", "1") + "]", 1.0},
        {"only a longer identifier", "[" + entry("net.plovio.grafona.lite", "L") + "]", -1},
        {"bad catalogue", "[" + entry("net.plovio.grafona", "G", "\"0.5\"") + "]", -1},
        {"no catalogue", std::nullopt, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureLog log;
        EXPECT_EQ(facadeWithCatalogue(c.catalogue).getWidgetYLocation(), c.expected);
    }
}

}  // namespace
