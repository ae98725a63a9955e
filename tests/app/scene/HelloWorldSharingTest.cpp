// Saving, e-mail, the Instagram hand-off, the share sheet and the about screen's opening, driven
// through the scene with the photo library, outbox and documents in scratch folders.
#include "SceneFixture.h"

#include "DesktopFixture.h"
#include "MimeReader.h"
#include "TestSupport.h"

#include "share/qvInstagramHelper.h"

#include "app/Application.h"
#include "foundation/FileSystem.h"
#include "services/MailTransport.h"
#include "services/PhotoLibrary.h"
#include "ui/PresentationRegistry.h"

#include <filesystem>

namespace {

// The error_code overload makes a missing folder give an empty list instead of throwing. Sorting
// makes comparisons independent of directory order.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Collects the title of every pending presentation, as forEach visits them. Untitled presentations
// appear as empty strings.
std::vector<std::string> alertTitles()
{
    std::vector<std::string> titles;
    PresentationRegistry::shared().forEach([&](PendingPresentation& shown) { titles.push_back(shown.presentationTitle()); });
    return titles;
}

// A failed read is recorded as a test failure, but the text is still returned, so callers carry on
// with whatever was read.
std::string fileText(const std::string& path)
{
    std::string text;
    EXPECT_TRUE(readWholeFile(path, text)) << path;
    return text;
}

} // namespace

class HelloWorldSharingTest : public SceneFixture {
protected:
    // The photo library folder and PATH must be set before start() so the scene is built against
    // them. PATH points at the scratch folder, which holds no programs.
    void SetUp() override
    {
        PhotoLibrary::shared().setFolder(pictures_.path());
        // No mail transfer agent: sent mail stays in the outbox.
        environment_.set("PATH", pictures_.path().c_str());
        // No system folders are searched for a mail agent either. TearDown restores the two
        // folders.
        MailTransport::setSystemFolders({});
        start();
    }

    // Restores every global the tests change: pending presentations, the photo library folder, the
    // can-send-mail flag, the mail agent folders, the URL opener and the Instagram document
    // controller.
    void TearDown() override
    {
        SceneFixture::TearDown();
        PresentationRegistry::shared().clear();
        PhotoLibrary::shared().setFolder("");
        MailComposeViewController::setCanSendMail(true);
        MailTransport::setSystemFolders({"/usr/sbin", "/usr/lib"});
        Application::sharedApplication().urlOpener() = URLOpener();
        qvInstagramHelper::sharedInstance().setDocumentFile(nullptr);
    }

    // Mail composition pauses the director, so a paused director means the composer is still in
    // charge.
    bool engineStopped() const { return LMDirector::sharedDirector()->isPaused(); }

    // A desktop program that takes the photo-sharing program's scheme and its document type.
    void installInstagram()
    {
        // Registers a recording handler for the instagram scheme and the exclusive image type.
        desktop_.addRecordingHandler(desktop_.systemApplications(), "photo-sharer",
                                     "x-scheme-handler/instagram;image/x-instagram-exclusive;");
    }

    // The composer on screen, with `recipient` typed into its To field.
    MailComposeViewController* composerAddressedTo(const std::string& recipient)
    {
        // Returns null when nothing is presented, when the presented controller is not a mail
        // composer, or when the composer lacks a view or To field. Callers therefore ASSERT_NE
        // before using it.
        auto* composer = dynamic_cast<MailComposeViewController*>(host_->rootViewController()->presentedViewController());
        if (!composer || !composer->view() || !composer->toField())
            return nullptr;
        composer->toField()->setText(recipient);
        return composer;
    }

    // A scratch folder, used as the photo library and as PATH.
    TempFolder pictures_;
    // Holds the desktop handlers installed by installInstagram and the tests.
    DesktopFixture desktop_;
};

TEST_F(HelloWorldSharingTest, SavingWritesOnePngOfTheCanvasUnderTheOverlayThenSaysSo)
{
    ASSERT_TRUE(waitForSketch());
    layer_->saveImage();
    ASSERT_TRUE(layer_->progressHUD());
    EXPECT_EQ(layer_->progressHUD()->labelText(), "Saving");
    EXPECT_EQ(layer_->progressHUD()->superview(), host_->glLayerView());
    EXPECT_DOUBLE_EQ(layer_->progressHUD()->alpha(), 0.8);
    EXPECT_FALSE(host_->glLayerView()->isUserInteractionEnabled());
    EXPECT_TRUE(alertTitles().empty()) << "nothing is claimed before the write ends";

    // One main-loop turn finishes the write. The checks before this point show the overlay is up
    // and nothing is claimed yet.
    RunLoop::main()->runOnce();
    const std::vector<std::string> saved = PhotoLibrary::shared().imagePaths();
    ASSERT_EQ(saved.size(), 1u);
    // The scratch folder must hold exactly the saved PNG.
    EXPECT_EQ(filesIn(pictures_.path()).size(), 1u) << "no temporary file is left";
    LMRef<Image> png = Image::imageWithContentsOfFile(saved[0]);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->size(), layer_->size());
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Sketch saved to Camera Roll"});
    EXPECT_TRUE(layer_->didJustSave());
    EXPECT_FALSE(layer_->progressShown());
    EXPECT_TRUE(host_->glLayerView()->isUserInteractionEnabled());
}

TEST_F(HelloWorldSharingTest, TheSaveMenuItemClosesThePanelThenSavesUnlessTheHelpShows)
{
    ASSERT_TRUE(waitForSketch());
    LMMenuItem* disk = layer_->diskItem();
    ASSERT_NE(disk, nullptr);
    layer_->showSettingsView();
    host_->setHelpOnDisplay(true);
    // With help on display, activating the item does nothing: no overlay appears and the settings
    // panel stays visible.
    disk->activate();
    EXPECT_FALSE(layer_->progressShown());
    EXPECT_FALSE(layer_->settingsViewHidden());

    host_->setHelpOnDisplay(false);
    disk->activate();
    EXPECT_TRUE(layer_->settingsViewHidden());
    ASSERT_TRUE(layer_->progressShown());
    EXPECT_EQ(layer_->progressHUD()->labelText(), "Saving");
    RunLoop::main()->runOnce();
    EXPECT_EQ(PhotoLibrary::shared().imagePaths().size(), 1u);
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Sketch saved to Camera Roll"});
}

TEST_F(HelloWorldSharingTest, SavingTwiceSavesTwiceWithOneOverlayAtATime)
{
    ASSERT_TRUE(waitForSketch());
    layer_->saveImage();
    layer_->saveImage();
    const auto& subviews = host_->glLayerView()->subviews();
    // Two back-to-back saves must leave exactly one progress overlay among the GL view's subviews.
    // Both saves still write a file and raise their own alert.
    EXPECT_EQ(std::count_if(subviews.begin(), subviews.end(),
                            [](const LMRef<View>& view) { return dynamic_cast<ProgressOverlay*>(view.get()); }),
              1);
    RunLoop::main()->runOnce();
    EXPECT_EQ(PhotoLibrary::shared().imagePaths().size(), 2u);
    EXPECT_EQ(alertTitles(), (std::vector<std::string>{"Sketch saved to Camera Roll", "Sketch saved to Camera Roll"}));
}

TEST_F(HelloWorldSharingTest, AFailedSaveSaysSoAndClaimsNothing)
{
    ASSERT_TRUE(waitForSketch());
    // A plain file named "blocked" stops the library from creating "blocked/pictures", so the
    // write fails.
    pictures_.write("blocked", "a file where the folder should be");
    PhotoLibrary::shared().setFolder(pictures_.file("blocked/pictures"));
    layer_->saveImage();
    RunLoop::main()->runOnce();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Save Failed"});
    EXPECT_EQ(PresentationRegistry::shared().top()->presentationMessage(),
              "The sketch could not be saved to the photo library.");
    EXPECT_FALSE(layer_->didJustSave());
    EXPECT_FALSE(layer_->progressShown());
}

TEST_F(HelloWorldSharingTest, TheEmailCarriesTheCanvasAsTheOneAttachmentGrafonaPng)
{
    ASSERT_TRUE(waitForSketch());
    layer_->emailButton();
    EXPECT_TRUE(engineStopped());
    MailComposeViewController* composer = composerAddressedTo("friend@example.org");
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->subjectField()->text(), "Sketch for you!");
    composer->send();
    // Waits for the director to resume, which is how the composer's result is detected.
    EXPECT_TRUE(pumpMainUntil([&] { return !engineStopped(); })) << "the composer's answer comes on the main loop";
    EXPECT_EQ(host_->rootViewController()->presentedViewController(), nullptr);
    // With no mail agent, the message is expected to stay in the outbox and the scene to report
    // that it was not sent.
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Mail Not Sent"}) << "kept in the outbox, and said so";

    const std::vector<std::string> outbox = filesIn(MailComposeViewController::outboxFolder());
    ASSERT_EQ(outbox.size(), 1u);
    // The single outbox file is parsed as MIME. It must hold an HTML body part and the PNG
    // attachment, in that order.
    const std::optional<mime::Message> message =
        mime::read(fileText(MailComposeViewController::outboxFolder() + "/" + outbox[0]));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->headers.at("Subject"), "Sketch for you!");
    EXPECT_EQ(message->headers.at("To"), "friend@example.org");
    ASSERT_EQ(message->parts.size(), 2u);
    const mime::Part& body = message->parts[0];
    EXPECT_NE(body.headers.at("Content-Type").find("text/html"), std::string::npos);
    EXPECT_EQ(body.body, std::string("<html>Here's a sketch I created with the <a href=\"") + HelloWorld::kProductPage +
                             "\">Grafona!</a> app by Ostrevan for iPhone:<br/></html>")
        << "the message as set, since nobody edited it";
    EXPECT_EQ(body.body.find("<img"), std::string::npos);
    const mime::Part& attachment = message->parts[1];
    // rfind with position 0 is a starts-with test, so parameters after "image/png" are allowed.
    EXPECT_EQ(attachment.headers.at("Content-Type").rfind("image/png", 0), 0u);
    EXPECT_EQ(mime::parameter(attachment.headers.at("Content-Disposition"), "filename"), "Grafona.png");
    const std::vector<uint8_t> bytes(attachment.body.begin(), attachment.body.end());
    LMRef<Image> png = Image::imageWithData(bytes);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->size(), layer_->size());
}

TEST_F(HelloWorldSharingTest, AComposerLeftOpenWhenTheSceneGoesAwayReportsToNobody)
{
    ASSERT_TRUE(waitForSketch());
    layer_->emailButton();
    // The LMRef keeps the composer alive after stop(), so its delegate can still be read. After
    // the scene is gone the delegate must be null.
    LMRef<ViewController> composer(host_->rootViewController()->presentedViewController());
    ASSERT_TRUE(dynamic_cast<MailComposeViewController*>(composer.get()));
    stop();
    EXPECT_EQ(static_cast<MailComposeViewController*>(composer.get())->mailComposeDelegate(), nullptr);
}

TEST_F(HelloWorldSharingTest, MailThatCannotGoSaysSoAndRestartsTheEngine)
{
    ASSERT_TRUE(waitForSketch());
    MailComposeViewController::setCanSendMail(false);
    layer_->emailButton();
    EXPECT_FALSE(engineStopped());
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Mail Unavailable"});
    // The mailto fallback carries the subject percent-encoded, with the space as %20 and "!" as
    // %21.
    EXPECT_EQ(Application::sharedApplication().urlOpener().openedURLs(),
              std::vector<std::string>{"mailto:?subject=Sketch%20for%20you%21"});

    PresentationRegistry::shared().clear();
    MailComposeViewController::setCanSendMail(true);
    layer_->emailButton();
    // The data folder is blocked only after the composer is shown. Sending then fails while
    // writing and still reports "Mail Not Sent".
    pictures_.write("data-blocked", "a file where the data folder should be");
    environment_.set("GRAFONA_DATA_DIR", pictures_.file("data-blocked").c_str());
    MailComposeViewController* composer = composerAddressedTo("friend@example.org");
    ASSERT_NE(composer, nullptr);
    composer->send();
    EXPECT_TRUE(pumpMainUntil([&] { return !engineStopped(); })) << "the composer's answer comes on the main loop";
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Mail Not Sent"});
}

TEST_F(HelloWorldSharingTest, TheShareButtonOffersTheFiveWaysUnlessTheHelpShows)
{
    auto* button = dynamic_cast<Control*>(layer_->buttonWrapper("share")->uiItem());
    ASSERT_NE(button, nullptr);
    host_->setHelpOnDisplay(true);
    button->sendActionsForControlEvents(kControlEventTouchUpInside);
    // While help is on display, the button presents nothing.
    EXPECT_EQ(PresentationRegistry::shared().count(), 0u);
    host_->setHelpOnDisplay(false);
    button->sendActionsForControlEvents(kControlEventTouchUpInside);
    auto* sheet = dynamic_cast<ActionSheet*>(PresentationRegistry::shared().top());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "");
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"Save to Photo Library", "E-mail", "Facebook",
                                                              "Twitter", "Instagram", "Cancel"}));
    // The cancel index 5 is the last of the six titles.
    EXPECT_EQ(sheet->cancelButtonIndex(), 5);
    EXPECT_EQ(sheet->tag(), HelloWorld::kShareSheetTag);
    EXPECT_EQ(sheet->actionSheetStyle(), ActionSheetStyle::BlackTranslucent);
    EXPECT_EQ(sheet->delegate(), layer_);
}

TEST_F(HelloWorldSharingTest, SharingToInstagramTwiceLeavesOneJpegOfferedWithTheCaption)
{
    ASSERT_TRUE(waitForSketch());
    installInstagram();
    layer_->instagramButton();
    layer_->instagramButton();
    // After two shares the hand-off folder holds only jumpto.igo, so the second share replaced the
    // first file instead of adding one.
    EXPECT_EQ(filesIn(qvInstagramHelper::handOffFolder()), std::vector<std::string>{"jumpto.igo"});
    std::string jpeg = fileText(qvInstagramHelper::handOffPath());
    ASSERT_GE(jpeg.size(), 3u);
    // The first three bytes are checked against the JPEG signature.
    EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
    DocumentInteractionController* offered = qvInstagramHelper::sharedInstance().documentFile();
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->path(), qvInstagramHelper::handOffPath());
    EXPECT_EQ(offered->uti(), "com.instagram.exclusive");
    EXPECT_EQ(*offered->annotation().dictionary()->at("InstagramCaption").string(),
              "Check out my awesome sketch! #Grafona for iPhone");
    EXPECT_TRUE(offered->isOpenInMenuPresented());
    // The Open-in menu counts as one untitled presentation, and no alert appears beside it.
    EXPECT_EQ(alertTitles(), std::vector<std::string>{""}) << "only the Open in menu";

    // Choosing the program starts it with the hand-off file.
    ASSERT_TRUE(offered->menu());
    EXPECT_EQ(offered->menu()->buttonTitles(), (std::vector<std::string>{"photo-sharer", "Cancel"}));
    // Choosing the first entry starts the recording handler. It records the hand-off path followed
    // by a newline.
    ASSERT_TRUE(offered->menu()->answer(0));
    EXPECT_EQ(desktop_.waitForRecord("photo-sharer"), qvInstagramHelper::handOffPath() + "\n");
}

TEST_F(HelloWorldSharingTest, AControllerSetUpForAFileOffersItWithItsDelegate)
{
    CaptureLog log;
    // The path contains an escape character. The log line must show that character as a space.
    const std::string path = pictures_.file("sketch\x1b[2J.png");
    LMRef<DocumentInteractionController> controller =
        qvInstagramHelper::setupControllerWithURL(path, &qvInstagramHelper::sharedInstance());
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->path(), path);
    EXPECT_EQ(controller->delegate(), &qvInstagramHelper::sharedInstance());
    // setupControllerWithURL builds a new controller with the given delegate. It is not the shared
    // helper's offered documentFile.
    EXPECT_NE(controller, qvInstagramHelper::sharedInstance().documentFile()) << "a new controller, not the one offered";
    EXPECT_TRUE(log.contains("file url " + pictures_.file("sketch [2J.png")));
}

TEST_F(HelloWorldSharingTest, WithoutInstagramTheOldFileGoesAndAnAlertAsksForIt)
{
    ASSERT_TRUE(waitForSketch());
    // An earlier hand-off file is planted. With no handler installed, it must be deleted and the
    // install alert raised.
    ASSERT_TRUE(makeDirectories(qvInstagramHelper::handOffFolder()));
    ASSERT_TRUE(writeFileAtomically(qvInstagramHelper::handOffPath(), std::string_view("earlier")));
    layer_->instagramButton();
    EXPECT_TRUE(filesIn(qvInstagramHelper::handOffFolder()).empty());
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Message"});
    EXPECT_EQ(PresentationRegistry::shared().top()->presentationMessage(), "Please install Instagram app");
}

TEST_F(HelloWorldSharingTest, AProgramForTheSchemeButNotTheDocumentTypeShowsNoMenuAndSaysSo)
{
    ASSERT_TRUE(waitForSketch());
    // This handler takes the instagram scheme with "%u" but not the exclusive image type. The
    // hand-off file is still written, but no menu is shown.
    desktop_.addRecordingHandler(desktop_.systemApplications(), "link-only", "x-scheme-handler/instagram;", "%u");
    CaptureLog log;
    layer_->instagramButton();
    EXPECT_EQ(filesIn(qvInstagramHelper::handOffFolder()), std::vector<std::string>{"jumpto.igo"});
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Message"});
    EXPECT_EQ(PresentationRegistry::shared().top()->presentationMessage(),
              "No program on this computer takes the picture for Instagram.");
}

TEST_F(HelloWorldSharingTest, AHandOffFolderThatCannotBeMadeSaysSo)
{
    ASSERT_TRUE(waitForSketch());
    installInstagram();
    ASSERT_TRUE(makeDirectories(userDocumentsDirectory()));
    // A plain file named "integration" in the documents folder blocks creating the hand-off folder
    // there. No controller is kept afterwards.
    ASSERT_TRUE(writeFileAtomically(userDocumentsDirectory() + "/integration", std::string_view("a file")));
    layer_->instagramButton();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Message"});
    EXPECT_EQ(PresentationRegistry::shared().top()->presentationMessage(),
              "The picture could not be prepared for Instagram.");
    EXPECT_EQ(qvInstagramHelper::sharedInstance().documentFile(), nullptr);
}

TEST(HelloWorldBase64Test, GroupsOfFourBreakOnceTheyReachTheLineLength)
{
    struct Case {
        std::string data;
        uint32_t lineLength;
        std::string expected;
    };
    // A line length of 0 means no breaks. Otherwise a break follows the four-character group that
    // brings the line to the length or past it. For "abcdef" at 6, the first group gives 4, the
    // second gives 8, and the break comes after it. A last line that stays short, such as "Zw=="
    // at 6, gets no break.
    const Case cases[] = {
        {"abc", 0, "YWJj"},
        {"ab", 0, "YWI="},
        {"a", 0, "YQ=="},
        {"", 4, ""},
        {"abcdef", 4, "YWJj\nZGVm\n"},
        {"abcd", 4, "YWJj\nZA==\n"},
        {"abcdef", 6, "YWJjZGVm\n"},  // two groups reach 6
        {"abcdefg", 6, "YWJjZGVm\nZw=="},  // a short last line has no break
        {"abcdef", 40000, "YWJjZGVm"},  // past the 16-bit column counter
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelloWorld::base64EncodingWithLineLength(c.lineLength, c.data), c.expected)
            << '"' << c.data << "\" at " << c.lineLength;
}
