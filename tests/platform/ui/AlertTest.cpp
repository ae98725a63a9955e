/*
 * Tests alerts, action sheets and alert controllers against the shared presentation registry. The
 * registry stacks the questions on screen, offers the top one's title, message and buttons, and
 * answers it by button index as a user would. A single RecordingDelegate serves both alerts and
 * sheets and notes each call as "<what> <tag>:<index>", so each test compares the whole sequence
 * of calls. The last test checks that localizedString falls back from a table, to the default, to
 * the key.
 */
#include "UiTestFixture.h"

#include "ui/ActionSheet.h"
#include "ui/AlertController.h"
#include "ui/AlertView.h"
#include "ui/LocalizedString.h"

#include <string>
#include <vector>

namespace {

class RecordingDelegate final : public AlertViewDelegate, public ActionSheetDelegate {
public:
    void alertViewClickedButtonAtIndex(AlertView& a, int64_t i) override { note("clicked", a.tag(), i); }
    void alertViewWillDismissWithButtonIndex(AlertView& a, int64_t i) override { note("will-dismiss", a.tag(), i); }
    void alertViewDidDismissWithButtonIndex(AlertView& a, int64_t i) override { note("did-dismiss", a.tag(), i); }
    void actionSheetClickedButtonAtIndex(ActionSheet& s, int64_t i) override
    {
        note("clicked", s.tag(), i);
        // When set, the delegate dismisses the sheet from inside the clicked call; the sheet must
        // then not dismiss a second time.
        if (dismissFromClicked)
            s.dismissWithClickedButtonIndex(i, true);
    }
    void actionSheetDidDismissWithButtonIndex(ActionSheet& s, int64_t i) override { note("did-dismiss", s.tag(), i); }

    std::vector<std::string> calls;
    bool dismissFromClicked = false;

private:
    void note(const char* what, int64_t tag, int64_t index)
    {
        calls.push_back(std::string(what) + " " + std::to_string(tag) + ":" + std::to_string(index));
    }
};

class AlertTest : public UiTest {
protected:
    RecordingDelegate delegate;
    // Every test reads and answers questions through this one process-wide registry.
    PresentationRegistry& registry = PresentationRegistry::shared();
};

TEST_F(AlertTest, AlertButtonsStartWithCancelAndAnswersComeClickedThenDismissed)
{
    LMRef<AlertView> warning = AlertView::alertView("Warning", "Erase the paint?", &delegate, "No", {"Yes"});
    warning->setTag(999);
    // A cancel title, when given, takes index 0, and the other titles follow from 1.
    EXPECT_EQ(warning->cancelButtonIndex(), 0);
    EXPECT_EQ(warning->firstOtherButtonIndex(), 1);
    EXPECT_EQ(warning->buttonTitleAtIndex(1), "Yes");
    warning->show();
    warning = nullptr;  // the registry keeps it while it is on screen

    ASSERT_NE(registry.top(), nullptr);
    EXPECT_EQ(registry.top()->presentationTitle(), "Warning");
    EXPECT_EQ(registry.top()->presentationMessage(), "Erase the paint?");
    EXPECT_EQ(registry.top()->buttonTitles(), (std::vector<std::string>{"No", "Yes"}));
    // Index 2 is past both buttons, so the answer is refused and nothing is called.
    EXPECT_FALSE(registry.answerTop(2));
    // One answer sends clicked, will-dismiss and did-dismiss in that order with the same index,
    // then takes the alert off the registry.
    EXPECT_TRUE(registry.answerTop(1));
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"clicked 999:1", "will-dismiss 999:1", "did-dismiss 999:1"}));
    EXPECT_EQ(registry.top(), nullptr);

    // An empty cancel title means there is no cancel button: its index is -1, and the other
    // buttons start at 0.
    LMRef<AlertView> noCancel = AlertView::alertView("Saved", "", nullptr, "", {"OK"});
    EXPECT_EQ(noCancel->cancelButtonIndex(), -1);
    EXPECT_EQ(noCancel->firstOtherButtonIndex(), 0);
}

// A sheet lists the destructive button first when it has a title, then the others, then cancel
// last, and each index follows that order; an empty destructive title gives -1, and "Delete",
// "Keep" gives 0, 1, 2.
TEST_F(AlertTest, SheetButtonsRunDestructiveOthersThenCancel)
{
    struct Case {
        const char* destructive;
        std::vector<std::string> others;
        std::vector<std::string> expected;
        int64_t destructiveIndex, firstOther, cancel;
    };
    const Case cases[] = {
        {"", {"Use Photo from Library", "Take Photo with Camera", "More"},
         {"Use Photo from Library", "Take Photo with Camera", "More", "Cancel"}, -1, 0, 3},
        {"Delete", {"Keep"}, {"Delete", "Keep", "Cancel"}, 0, 1, 2},
    };
    for (const Case& c : cases) {
        LMRef<ActionSheet> sheet = ActionSheet::actionSheet("", &delegate, "Cancel", c.destructive, c.others);
        EXPECT_EQ(sheet->buttonTitles(), c.expected);
        EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex);
        EXPECT_EQ(sheet->firstOtherButtonIndex(), c.firstOther);
        EXPECT_EQ(sheet->cancelButtonIndex(), c.cancel);
    }
}

TEST_F(AlertTest, SheetAnswersRespectDisabledButtonsAndADismissFromTheDelegate)
{
    LMRef<View> glView = View::view();
    LMRef<ActionSheet> sheet =
        ActionSheet::actionSheet("", &delegate, "Cancel - Back to drawing?", "", {"Undo", "Clear All Paint", "Center Image"});
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    sheet->setButtonEnabled(0, false);
    // showInView records the view, and dismissal clears it again.
    sheet->showInView(glView.get());
    EXPECT_EQ(sheet->shownInView(), glView.get());
    EXPECT_FALSE(registry.top()->isButtonEnabled(0));
    // A disabled button cannot be answered: the result is false, no delegate call is made, and the
    // sheet stays visible.
    EXPECT_FALSE(registry.answerTop(0));
    EXPECT_TRUE(sheet->isVisible());

    // The delegate dismisses the sheet itself from "clicked": it goes away once.
    delegate.dismissFromClicked = true;
    // Index 3 is cancel, after the three others; the tag is 0 because none was set, and sheets
    // send no will-dismiss here.
    EXPECT_TRUE(registry.answerTop(3));
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"clicked 0:3", "did-dismiss 0:3"}));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->shownInView(), nullptr);
}

TEST_F(AlertTest, TheNewestQuestionIsOnTop)
{
    LMRef<AlertView> first = AlertView::alertView("First", "", &delegate, "OK");
    LMRef<AlertView> second = AlertView::alertView("Second", "", &delegate, "OK");
    first->show();
    second->show();
    EXPECT_EQ(registry.count(), 2u);
    EXPECT_EQ(registry.top()->presentationTitle(), "Second");
    // Answering the top question removes only Second, which leaves First on top.
    registry.answerTop(0);
    EXPECT_EQ(registry.top()->presentationTitle(), "First");
    first->dismissWithClickedButtonIndex(0, false);  // dismissed in code: no clicked call
    EXPECT_EQ(registry.top(), nullptr);
    EXPECT_EQ(delegate.calls.back(), "did-dismiss 0:0");
    // Five calls in all: clicked, will-dismiss and did-dismiss from answering Second, then
    // will-dismiss and did-dismiss from dismissing First in code.
    EXPECT_EQ(delegate.calls.size(), 5u);
}

TEST_F(AlertTest, AlertControllerRunsTheChosenHandlerOnceDismissed)
{
    LMRef<Window> window = makeWindow();
    LMRef<ViewController> root = ViewController::viewController();
    window->setRootViewController(root.get());
    std::vector<std::string> handled;
    LMRef<AlertController> alert = AlertController::alertControllerWithTitle("", "You have disabled Photos access",
                                                                             AlertControllerStyle::Alert);
    LMRef<AlertAction> open = AlertAction::actionWithTitle("Open Settings", AlertActionStyle::Default,
                                                           [&](AlertAction* a) { handled.push_back(a->title()); });
    alert->addAction(open.get());
    alert->addAction(AlertAction::actionWithTitle("Cancel", AlertActionStyle::Cancel, nullptr).get());
    EXPECT_EQ(registry.top(), nullptr);  // not yet on screen

    // Building the controller and adding actions shows nothing; only presenting it from a view
    // controller in a window puts it on the registry.
    root->presentViewController(alert.get(), true);
    ASSERT_EQ(registry.top(), alert.get());
    EXPECT_EQ(registry.top()->buttonTitles(), (std::vector<std::string>{"Open Settings", "Cancel"}));
    open->setEnabled(false);
    // Disabling the action disables its button, so answering at index 0 is refused until the
    // action is enabled again.
    EXPECT_FALSE(registry.answerTop(0));
    open->setEnabled(true);
    EXPECT_TRUE(registry.answerTop(0));
    EXPECT_EQ(registry.top(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(handled.empty());
    advance(ViewController::kTransitionDuration);
    // The handler runs only after the dismissal transition has run for kTransitionDuration, not at
    // the moment of the answer.
    EXPECT_EQ(handled, std::vector<std::string>{"Open Settings"});
    // Once dismissed, the controller refuses any further answer.
    EXPECT_FALSE(alert->answer(1));  // gone: no second answer
}

TEST_F(AlertTest, LocalizedStringsFallBackToTheDefaultThenTheKey)
{
    EXPECT_EQ(localizedString("Allow access to your Camera"), "Allow access to your Camera");
    EXPECT_EQ(localizedString("key", "Default"), "Default");
    // The table returns nullopt for keys it lacks, so those keys fall back to the default or the
    // key; setting nullptr removes the table.
    setLocalizedStringTable([](const std::string& key, const std::string&) -> std::optional<std::string> {
        if (key == "OK")
            return std::string("D'accord");
        return std::nullopt;
    });
    EXPECT_EQ(localizedString("OK"), "D'accord");
    EXPECT_EQ(localizedString("Cancel"), "Cancel");
    setLocalizedStringTable(nullptr);
    EXPECT_EQ(localizedString("OK"), "OK");
}

} // namespace
