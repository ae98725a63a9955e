/*
 * Drives the store product sheet and the document "open in" controller against shared application
 * state. A store load answers only on a later main-loop turn. It sends the store page URL through
 * the application's URL opener, which records what it opened, and it sets the text of the sheet's
 * label. The document controller maps a type identifier to a desktop MIME type and lists matching
 * desktop programs in a menu. Answering the menu starts the chosen program with the file, or shows
 * an alert when it cannot start. The URL opener and PresentationRegistry are shared, so each
 * fixture resets them after every test.
 */
#include "services/DocumentInteractionController.h"
#include "services/StoreProductViewController.h"

#include "DesktopFixture.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "foundation/DeviceProfile.h"
#include "foundation/RunLoop.h"
#include "ui/Label.h"
#include "ui/PresentationRegistry.h"

#include <gtest/gtest.h>


namespace {

// Counts finish callbacks, so a test can check the delegate was told exactly once.
class Finished final : public StoreProductViewControllerDelegate {
public:
    void productViewControllerDidFinish(StoreProductViewController&) override { ++count; }
    int count = 0;
};

class StoreProductViewControllerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Assigning a fresh URLOpener drops the URLs recorded and any windowed setting, so the
        // next test starts clean.
        Application::sharedApplication().urlOpener() = URLOpener();
        PresentationRegistry::shared().clear();
    }

    struct Load {
        int calls = 0;
        bool loaded = false;
        std::optional<PlatformError> error;
    };

    // The completion must not run inside the call. The main loop is then pumped until it has run,
    // and drained once more so a second, late answer would still be counted before the check for
    // exactly one.
    Load load(StoreProductViewController& sheet, const PropertyValue::Dictionary& parameters)
    {
        Load result;
        sheet.loadProductWithParameters(parameters, [&](bool loaded, const std::optional<PlatformError>& error) {
            ++result.calls;
            result.loaded = loaded;
            result.error = error;
        });
        EXPECT_EQ(result.calls, 0) << "answered inline";
        EXPECT_TRUE(pumpMainUntil([&] { return result.calls > 0; }));
        RunLoop::main()->runUntilIdle();
        EXPECT_EQ(result.calls, 1);
        return result;
    }

    static const std::vector<std::string>& opened() { return Application::sharedApplication().urlOpener().openedURLs(); }

    // The sheet's line under its bar.
    static Label* noteOf(StoreProductViewController& sheet)
    {
        // Looks only at direct subviews and returns the first Label found, or null if the sheet
        // has none.
        for (const LMRef<View>& view : sheet.view()->subviews())
            if (auto* label = dynamic_cast<Label*>(view.get()))
                return label;
        return nullptr;
    }
};

// The sheet says so whether its view was loaded before the load or only after the answer.
TEST_F(StoreProductViewControllerTest, TheItemsStorePageOpensInTheBrowserAndTheSheetSaysSo)
{
    const PropertyValue::Dictionary parameters{{kStoreProductParameterITunesItemIdentifier, 123456789},
                                               {kStoreProductParameterAffiliateToken, "7kRw2z"}};
    // Looping over both orders also checks the no-view-yet path, where the label first exists
    // after the answer.
    for (const bool viewFirst : {true, false}) {
        SCOPED_TRACE(viewFirst ? "view loaded first" : "view loaded after the answer");
        // Resetting the opener each round keeps opened() down to the one URL this round sent.
        Application::sharedApplication().urlOpener() = URLOpener();
        LMRef<StoreProductViewController> sheet = StoreProductViewController::storeProductViewController();
        Finished delegate;
        sheet->setDelegate(&delegate);
        if (viewFirst) {
            ASSERT_TRUE(noteOf(*sheet));
            EXPECT_EQ(noteOf(*sheet)->text(), StoreProductViewController::kOpeningText);
        }
        const Load result = load(*sheet, parameters);

        EXPECT_TRUE(result.loaded);
        EXPECT_FALSE(result.error);
        EXPECT_EQ(sheet->parameters(), parameters);
        // The item number becomes the id path segment and the affiliate token becomes the at query
        // value.
        EXPECT_EQ(opened(), std::vector<std::string>{"https://apps.store/app/id123456789?at=7kRw2z"});
        ASSERT_TRUE(noteOf(*sheet));
        EXPECT_EQ(noteOf(*sheet)->text(), StoreProductViewController::kOpenedText);
        sheet->finish();
        EXPECT_EQ(delegate.count, 1);
    }
}

// On the smallest phone the sheet's line shows whole, whichever it says: the lines the window
// draws hold all of its words and fit the label.
TEST_F(StoreProductViewControllerTest, TheSheetsLineShowsWholeOnTheSmallestPhone)
{
    // The phone profile only needs to be current while the sheet and its label are built. The
    // frame read after the reset is the one laid out at creation.
    DeviceProfile::setCurrent(DeviceProfile::forClass(DeviceClass::Phone));
    LMRef<StoreProductViewController> sheet = StoreProductViewController::storeProductViewController();
    Label* note = noteOf(*sheet);
    DeviceProfile::resetCurrent();
    ASSERT_TRUE(note);
    const Rect bounds = sheet->view()->bounds();
    ASSERT_EQ(bounds.size, (Size{320, 480}));
    const Rect frame = note->frame();
    EXPECT_LE(RectGetMaxX(frame), bounds.size.width);
    for (const char* text : {StoreProductViewController::kOpeningText, StoreProductViewController::kOpenedText,
                             StoreProductViewController::kNoBrowserText, StoreProductViewController::kNoProductText}) {
        SCOPED_TRACE(text);
        // Rejoining the wrapped lines with single spaces gives back the text only if no word was
        // dropped or cut.
        const std::vector<std::string> lines = linesOfString(text, *note->font(), frame.size.width, note->lineBreakMode());
        std::string shown;
        for (const std::string& line : lines)
            shown += (shown.empty() ? "" : " ") + line;
        EXPECT_EQ(shown, text);
        // Line count times line height must fit the label's height, or the last line would be
        // clipped.
        EXPECT_LE(static_cast<double>(lines.size()) * note->font()->lineHeight(), frame.size.height);
    }
}

TEST_F(StoreProductViewControllerTest, ItemsThatAreNoStoreNumbersOpenNothing)
{
    // An empty dictionary, text with non-digits, a path, an empty string, a negative number and a
    // 20-digit number above the largest signed 64-bit value all count as invalid.
    const std::vector<PropertyValue::Dictionary> cases = {
        {},
        {{kStoreProductParameterITunesItemIdentifier, "12a"}},
        {{kStoreProductParameterITunesItemIdentifier, "1/../../evil"}},
        {{kStoreProductParameterITunesItemIdentifier, ""}},
        {{kStoreProductParameterITunesItemIdentifier, -5}},
        {{kStoreProductParameterITunesItemIdentifier, "12345678901234567890"}},
    };
    CaptureLog log;
    for (const PropertyValue::Dictionary& parameters : cases) {
        LMRef<StoreProductViewController> sheet = StoreProductViewController::storeProductViewController();
        const Load result = load(*sheet, parameters);
        EXPECT_FALSE(result.loaded);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code, StoreProductViewController::kInvalidProduct);
        ASSERT_TRUE(noteOf(*sheet));
        EXPECT_EQ(noteOf(*sheet)->text(), StoreProductViewController::kNoProductText);
    }
    EXPECT_TRUE(opened().empty());
    // A text item and an affiliate token that needs encoding.
    EXPECT_EQ(StoreProductViewController::storePageURL({{kStoreProductParameterITunesItemIdentifier, "0042"},
                                                         {kStoreProductParameterAffiliateToken, "a b&c"}}),
              "itms-apps://apps.store/app/id0042?at=a%20b%26c");
}

// No browser: no xdg-open at all, or one that ends with status 3 (no program took the page). The
// load fails, and an alert and the sheet's line behind it say the page could not open.
TEST_F(StoreProductViewControllerTest, WithoutABrowserTheLoadFailsAndSaysSo)
{
    for (const bool xdgOpen : {false, true}) {
        SCOPED_TRACE(xdgOpen ? "xdg-open fails" : "no xdg-open");
        TempFolder bin;
        if (xdgOpen)
            bin.writeExecutable("xdg-open", "#!/bin/sh\nexit 3\n");
        ScopedEnvironment environment;
        // PATH holds only the temporary folder, so xdg-open is either missing or the script that
        // exits with status 3.
        environment.set("PATH", bin.path().c_str());
        Application::sharedApplication().urlOpener().setWindowed(true);
        CaptureLog log;
        LMRef<StoreProductViewController> sheet = StoreProductViewController::storeProductViewController();
        ASSERT_TRUE(noteOf(*sheet));
        const Load result = load(*sheet, {{kStoreProductParameterITunesItemIdentifier, 123456789}});

        EXPECT_FALSE(result.loaded);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code, StoreProductViewController::kStoreUnavailable);
        ASSERT_TRUE(PresentationRegistry::shared().top());
        EXPECT_EQ(PresentationRegistry::shared().top()->presentationTitle(), "Store Unavailable");
        EXPECT_EQ(noteOf(*sheet)->text(), StoreProductViewController::kNoBrowserText);
        // Clearing between rounds makes top() in the next round that round's own alert.
        PresentationRegistry::shared().clear();
    }
}

class Dismissed final : public DocumentInteractionControllerDelegate {
public:
    void documentInteractionControllerDidDismissOpenInMenu(DocumentInteractionController&) override { ++count; }
    int count = 0;
};

class DocumentInteractionControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file name carries a semicolon and $(...). The chosen-program test expects that path
        // to reach the program unchanged as one argument.
        offer_ = DocumentInteractionController::interactionControllerWithFile(desktop_.folder().file("hand off;$(id).igo"));
        // This identifier maps to image/x-instagram-exclusive, the type the tests' desktop entries
        // declare.
        offer_->setUTI("com.instagram.exclusive");
        offer_->setAnnotation(PropertyValue::Dictionary{{"InstagramCaption", "Check out my awesome sketch!"}});
        offer_->setDelegate(&delegate_);
    }
    void TearDown() override { PresentationRegistry::shared().clear(); }

    DesktopFixture desktop_;
    LMRef<DocumentInteractionController> offer_;
    Dismissed delegate_;
    LMRef<View> view_ = View::viewWithFrame(RectMake(0, 0, 320, 480));
};

TEST_F(DocumentInteractionControllerTest, WithoutAProgramForTheTypeNoMenuShows)
{
    // The only handler takes image/jpeg, so no program matches the file's type, and presenting
    // returns false with nothing shown.
    desktop_.addRecordingHandler(desktop_.systemApplications(), "jpeg-viewer", "image/jpeg;");
    CaptureLog log;
    EXPECT_FALSE(offer_->presentOpenInMenuFromRect(RectZero, view_.get(), true));
    EXPECT_FALSE(offer_->isOpenInMenuPresented());
    EXPECT_FALSE(PresentationRegistry::shared().top());
    EXPECT_TRUE(log.contains("no program on this desktop opens image/x-instagram-exclusive"));
}

TEST_F(DocumentInteractionControllerTest, TheChosenProgramStartsWithTheFile)
{
    desktop_.addRecordingHandler(desktop_.systemApplications(), "sharer", "image/x-instagram-exclusive;", "--post %f");
    desktop_.addRecordingHandler(desktop_.userApplications(), "other", "image/x-instagram-exclusive;");
    ASSERT_TRUE(offer_->presentOpenInMenuFromRect(RectZero, view_.get(), true));
    EXPECT_TRUE(offer_->isOpenInMenuPresented());
    EXPECT_EQ(offer_->menuView(), view_.get());
    ASSERT_TRUE(offer_->menu());
    EXPECT_EQ(offer_->menu()->shownInView(), view_.get());
    // One program comes from the system folder and one from the user folder, and the menu lists
    // them as other, sharer, then Cancel. Index 1 is therefore sharer.
    EXPECT_EQ(offer_->menu()->buttonTitles(), (std::vector<std::string>{"other", "sharer", "Cancel"}));

    ASSERT_TRUE(offer_->menu()->answer(1));
    // The recording handler writes each argument on its own line: the literal --post, then the
    // file path that %f stood for.
    EXPECT_EQ(desktop_.waitForRecord("sharer"), "--post\n" + offer_->path() + "\n");
    EXPECT_EQ(delegate_.count, 1);
    EXPECT_FALSE(offer_->isOpenInMenuPresented());
    EXPECT_FALSE(PresentationRegistry::shared().top());
    // Dismissing a menu that is already gone must not call the delegate again.
    offer_->dismissMenu(true);
    EXPECT_EQ(delegate_.count, 1);
}

// The menu is gone by the time the program fails to start, or turns out to take no file: an
// alert tells the user instead. The log shows the entry's names without their control characters.
TEST_F(DocumentInteractionControllerTest, AProgramThatCannotStartIsReportedToTheUser)
{
    struct Case {
        const char* id;
        const char* exec;
        const char* logged;
    };
    // The first entry's Exec cannot start, and its escape character and \n sequence each show as a
    // space in the log. The second has a line break and an escape in its id, and an Exec with no
    // file placeholder, so it is reported as unusable.
    const Case cases[] = {
        {"viewer.desktop", "/nonexistent/\x1b[31mviewer\\nforged %f", "cannot start /nonexistent/ [31mviewer forged: "},
        {"viewer\n\x1b[2J.desktop", "/bin/true", "viewer  [2J.desktop has no usable Exec line"},  // no file given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        DesktopFixture desktop;
        desktop.writeEntry(desktop.systemApplications(), c.id,
                           "Type=Application\nName=viewer\nExec=" + std::string(c.exec) +
                               "\nMimeType=image/x-instagram-exclusive;\n");
        delegate_.count = 0;
        ASSERT_TRUE(offer_->presentOpenInMenuFromRect(RectZero, view_.get(), true));
        ASSERT_EQ(offer_->menu()->buttonTitles(), (std::vector<std::string>{"viewer", "Cancel"}));
        CaptureLog log;
        ASSERT_TRUE(offer_->menu()->answer(0));

        EXPECT_EQ(delegate_.count, 1);
        EXPECT_FALSE(offer_->isOpenInMenuPresented());
        PendingPresentation* alert = PresentationRegistry::shared().top();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->presentationTitle(), "Cannot Open");
        EXPECT_EQ(alert->presentationMessage(), "viewer could not be started, so the file was not opened in it.");
        // The alert must be the only presentation left, which shows the menu was taken down before
        // it appeared.
        EXPECT_EQ(PresentationRegistry::shared().count(), 1u) << "the menu is still up";
        EXPECT_TRUE(log.contains(c.logged));
        // No log line may keep a line feed or an escape character from the entry's names.
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find_first_of("\n\x1b"), std::string::npos) << line;
        PresentationRegistry::shared().clear();
    }
}

TEST_F(DocumentInteractionControllerTest, CancelStartsNothing)
{
    desktop_.addRecordingHandler(desktop_.systemApplications(), "sharer", "image/x-instagram-exclusive;");
    ASSERT_TRUE(offer_->presentOpenInMenuFromRect(RectZero, view_.get(), true));
    // Cancel is answered through the menu's own cancel index. The delegate still hears of the
    // dismissal, but no record file shows that no program ran.
    ASSERT_TRUE(offer_->menu()->answer(static_cast<size_t>(offer_->menu()->cancelButtonIndex())));
    EXPECT_EQ(delegate_.count, 1);
    EXPECT_FALSE(std::filesystem::exists(desktop_.recordFile("sharer")));
}

TEST(DocumentInteractionTypes, TypeIdentifiersMapToTheDesktopsMimeTypes)
{
    EXPECT_EQ(DocumentInteractionController::mimeTypeForUTI("public.jpeg"), "image/jpeg");
    EXPECT_EQ(DocumentInteractionController::mimeTypeForUTI("public.png"), "image/png");
    EXPECT_EQ(DocumentInteractionController::mimeTypeForUTI("com.instagram.exclusive"), "image/x-instagram-exclusive");
    // An identifier with no mapping gives an empty string rather than a guessed type.
    EXPECT_EQ(DocumentInteractionController::mimeTypeForUTI("com.example.unknown"), "");
}

} // namespace
