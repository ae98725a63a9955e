/*
 * Tests view-controller lifecycle call-backs, modal presentation and dismissal, navigation pushes
 * and pops, child controllers and rotation defaults against a real window. RecordingController
 * appends "<name> <event>" to a vector owned by the fixture, so each test checks the exact order
 * of call-backs by comparing lists of strings. The fixture builds a 320 x 480 window and a
 * recording root controller, and showRoot installs and shows it, then empties the log so later
 * checks see only what the test causes. Transitions finish either after advance by
 * kTransitionDuration or, when not animated, after one turn of the loop.
 */
#include "UiTestFixture.h"

#include "TestSupport.h"

#include "foundation/DeviceProfile.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"

#include <string>
#include <vector>

namespace {

// Writes every call-back into a shared log, prefixed with its name.
class RecordingController : public ViewController {
public:
    // The controller keeps only a pointer to the log, so the vector must outlive it.
    static LMRef<RecordingController> make(std::vector<std::string>& log, std::string name)
    {
        return lmInit(new RecordingController, [&](RecordingController& c) {
            c.log_ = &log;
            c.name_ = std::move(name);
            return c.init();
        });
    }
    // Each override only records the event. None calls the ViewController base method, and the
    // animated flag is ignored.
    void viewDidLoad() override { note("did-load"); }
    void viewWillAppear(bool) override { note("will-appear"); }
    void viewDidAppear(bool) override { note("did-appear"); }
    void viewWillDisappear(bool) override { note("will-disappear"); }
    void viewDidDisappear(bool) override { note("did-disappear"); }

private:
    // Entries read like "sheet will-appear": the controller's name, one space, then the event.
    void note(const char* what) { log_->push_back(name_ + " " + what); }
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

class ViewControllerTest : public UiTest {
protected:
    // log is declared before root because root points into it. Members are destroyed in reverse
    // order, so root goes first and never writes to a destroyed vector.
    std::vector<std::string> log;
    LMRef<Window> window = Window::windowWithFrame(RectMake(0, 0, 320, 480));
    LMRef<RecordingController> root = RecordingController::make(log, "root");

    void showRoot()
    {
        window->setRootViewController(root.get());
        window->makeKeyAndVisible();
        // Showing the root logs did-load, will-appear and did-appear. Clearing here starts each
        // test with an empty log.
        log.clear();
    }
};

TEST_F(ViewControllerTest, ViewLoadsOnFirstUseAndAppearsWithTheWindow)
{
    EXPECT_FALSE(root->isViewLoaded());
    window->setRootViewController(root.get());
    EXPECT_TRUE(log.empty());  // the window is not visible yet
    window->makeKeyAndVisible();
    EXPECT_EQ(log, (std::vector<std::string>{"root did-load", "root will-appear", "root did-appear"}));
    EXPECT_EQ(root->view()->superview(), window.get());
    // The view takes the device profile's screen bounds, which the test compares directly rather
    // than with the 320 x 480 frame given to the window.
    EXPECT_EQ(root->view()->frame(), DeviceProfile::current().screenBounds());
}

TEST_F(ViewControllerTest, PresentAndDismissRunTheirCompletionsAfterTheTransition)
{
    showRoot();
    LMRef<RecordingController> sheet = RecordingController::make(log, "sheet");
    // An animated presentation logs the root's will-disappear and the sheet's load and will-appear
    // at once. The completion waits for the transition.
    root->presentViewController(sheet.get(), true, [&] { log.push_back("presented"); });
    EXPECT_EQ(root->presentedViewController(), sheet.get());
    EXPECT_EQ(sheet->presentingViewController(), root.get());
    EXPECT_EQ(sheet->view()->superview(), window.get());
    EXPECT_EQ(log, (std::vector<std::string>{"root will-disappear", "sheet did-load", "sheet will-appear"}));
    // Only after the full transition duration has passed is the completion the last entry.
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(log.back(), "presented");

    log.clear();
    sheet->dismissViewController(false, [&] { log.push_back("dismissed"); });  // asks its presenter
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(sheet->view()->superview(), window.get());  // leaves at the end of the transition
    // A non-animated dismissal still finishes on the next turn of the loop rather than inside the
    // call, which is why the did-* calls and the completion come after it.
    turn();
    EXPECT_EQ(sheet->view()->superview(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"sheet will-disappear", "root will-appear", "sheet did-disappear",
                                             "root did-appear", "dismissed"}));
}

TEST_F(ViewControllerTest, PresentingOverAPresentedScreenIsRefused)
{
    showRoot();
    LMRef<ViewController> first = ViewController::viewController();
    LMRef<ViewController> second = ViewController::viewController();
    root->presentViewController(first.get(), false);
    // The capture starts after the first presentation, so the only line it can hold is the
    // refusal.
    CaptureLog captured;
    bool ran = false;
    root->presentViewController(second.get(), false, [&] { ran = true; });
    // The refused completion does not run even after a turn.
    turn();
    EXPECT_FALSE(ran);
    EXPECT_EQ(root->presentedViewController(), first.get());
    ASSERT_EQ(captured.lines().size(), 1u);
    EXPECT_NE(captured.lines()[0].find("already presenting"), std::string::npos);
    // A screen on top of another may present.
    first->presentViewController(second.get(), false);
    EXPECT_EQ(second->presentingViewController(), first.get());
    // Dismissing the lower one takes both away.
    root->dismissViewController(false);
    EXPECT_EQ(first->presentedViewController(), nullptr);
    EXPECT_EQ(second->presentingViewController(), nullptr);
}

TEST_F(ViewControllerTest, DismissWithNothingPresentedStillCompletes)
{
    bool ran = false;
    // Nothing has been presented and the root is not even shown, yet the completion runs once the
    // transition time has passed.
    root->dismissViewController(true, [&] { ran = true; });
    advance(ViewController::kTransitionDuration);
    EXPECT_TRUE(ran);
}

TEST_F(ViewControllerTest, OverFullScreenKeepsThePresenterOnScreen)
{
    showRoot();
    LMRef<RecordingController> gate = RecordingController::make(log, "gate");
    gate->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    gate->popoverPresentationController().sourceRect = RectMake(0, 0, 320, 480);
    root->presentViewController(gate.get(), false);
    turn();
    // With OverFullScreen the root logs neither will-disappear nor did-disappear, so the log holds
    // only the gate's three calls. Setting the popover's sourceRect leaves that unchanged.
    EXPECT_EQ(log, (std::vector<std::string>{"gate did-load", "gate will-appear", "gate did-appear"}));
}

TEST_F(ViewControllerTest, NavigationControllerPushesAndPops)
{
    LMRef<RecordingController> menu = RecordingController::make(log, "menu");
    LMRef<RecordingController> page = RecordingController::make(log, "page");
    LMRef<NavigationController> navigation = NavigationController::navigationControllerWithRootViewController(menu.get());
    window->setRootViewController(navigation.get());
    window->makeKeyAndVisible();
    EXPECT_EQ(log, (std::vector<std::string>{"menu did-load", "menu will-appear", "menu did-appear"}));
    EXPECT_EQ(menu->navigationController(), navigation.get());

    log.clear();
    navigation->pushViewController(page.get(), true);
    EXPECT_EQ(navigation->topViewController(), page.get());
    advance(ViewController::kTransitionDuration);
    // Both will-* calls come first, then did-disappear before did-appear, all within one
    // transition duration.
    EXPECT_EQ(log, (std::vector<std::string>{"menu will-disappear", "page did-load", "page will-appear",
                                             "menu did-disappear", "page did-appear"}));
    EXPECT_EQ(menu->view()->superview(), nullptr);

    CaptureLog captured;
    // Pushing a controller already on the stack is refused with one log line and leaves the stack
    // at two entries.
    navigation->pushViewController(page.get(), false);  // already on the stack
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(captured.lines().size(), 1u);

    LMRef<ViewController> popped = navigation->popViewController(false);
    EXPECT_EQ(popped.get(), page.get());
    EXPECT_EQ(page->navigationController(), nullptr);
    // Popping when only the root is left returns nullptr, and the root's view is back inside the
    // navigation controller's view.
    EXPECT_EQ(navigation->popViewController(false), nullptr);  // the root stays
    EXPECT_EQ(menu->view()->superview(), navigation->view());
}

TEST_F(ViewControllerTest, ChildControllersAndRotationDefaults)
{
    LMRef<ViewController> child = ViewController::viewController();
    root->addChildViewController(child.get());
    EXPECT_EQ(child->parentViewController(), root.get());
    EXPECT_EQ(root->childViewControllers().size(), 1u);
    child->removeFromParentViewController();
    EXPECT_TRUE(root->childViewControllers().empty());

    // By default only portrait is accepted for autorotation, the supported mask includes the
    // portrait bit, and the status bar is not hidden.
    EXPECT_TRUE(root->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
    EXPECT_FALSE(root->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(root->supportedInterfaceOrientations() & kInterfaceOrientationMaskPortrait, kInterfaceOrientationMaskPortrait);
    EXPECT_FALSE(root->prefersStatusBarHidden());
}

} // namespace
