/*
 * Tests JSON layout files loaded from a temporary bundle: screen files that build a view tree and
 * bind outlets and actions into an owner, storyboard files whose named scenes create controllers,
 * device-specific file variants, and the error text for malformed files and for size, count and
 * nesting bounds. `SetUp` writes a 2×2 PNG under images/, opens a bundle over the folder and
 * registers a custom view class and controller class by name, so files can refer to them.
 * `loadError` writes a file named "probe", collects the owner's bindings and returns "" or the
 * reason the load failed. `TearDown` restores the device profile and purges named images, so no
 * test sees another's state.
 */
#include "UiTestFixture.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include "foundation/DeviceProfile.h"
#include "image/Image.h"
#include "ui/Button.h"
#include "ui/ImageNamed.h"
#include "ui/LayoutClassRegistry.h"
#include "ui/LayoutFile.h"
#include "ui/NavigationController.h"
#include "ui/Slider.h"

#include <string>
#include <vector>

namespace {

// A panel as the application's panels are: outlets for its controls, actions for their events.
class PanelController : public ViewController {
public:
    // Plain initialisation: the view comes from no layout unless `loadError` instantiates one with
    // this controller's bindings.
    static LMRef<PanelController> make()
    {
        return lmInit(new PanelController, [](PanelController& c) { return c.init(); });
    }
    static LMRef<PanelController> withLayout(const std::string& name)
    {
        // The controller loads the named layout from the main bundle when its view is first
        // needed, or falls back to a plain view and logs why, as the last test shows.
        return lmInit(new PanelController, [&](PanelController& c) { return c.initWithLayoutName(name); });
    }
    void registerBindings(LayoutBindings& bindings) override
    {
        bindings.outlet("strength", strength);
        bindings.outlet("infoButton", infoButton);
        bindings.outlet("dialogCenter", dialogCenter);
        bindings.action("showInfoView", [this](View* sender) { actions.push_back("info " + std::to_string(sender->tag())); });
        bindings.action("strengthDidChange", [this](View*) { actions.push_back("strength"); });
    }

    LMRef<Slider> strength;
    Button* infoButton = nullptr;  // not owned: the view tree keeps it
    LMRef<LayoutConstraint> dialogCenter;
    std::vector<std::string> actions;
};

// A custom view class of the kind a colour picker is: outlets of its own, a set-up after loading.
class PickerView : public View {
public:
    static LMRef<View> make()
    {
        // The factory registered under "PickerView"; the result is returned as a plain view so it
        // fits the registry's signature.
        return LMRef<View>(lmInit(new PickerView, [](PickerView& v) { return v.initWithFrame(RectZero); }));
    }
    // A file reaches this outlet as "picker.crossHairs", that is, through the view whose id is
    // "picker".
    void registerBindings(LayoutBindings& bindings) override { bindings.outlet("crossHairs", crossHairs); }
    // `awake` is true only if the outlet was already bound when the set-up hook ran.
    void awakeFromLayout() override { awake = crossHairs != nullptr; }
    ImageView* crossHairs = nullptr;
    bool awake = false;
};

class LayoutFileTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        LMRef<Image> dot = Image::imageWithPixels(2, 2, 8, 32, 8, ColorModel::RGB, kImageAlphaPremultipliedLast,
                                                  std::vector<uint8_t>(16, 255));
        std::filesystem::create_directories(folder.file("images"));
        ASSERT_TRUE(dot->writePNGToFile(folder.file("images/dot.png")));
        // The fixture keeps its own `Bundle`, built from the one found at the folder path, so the
        // loads below read from the temporary folder.
        bundle = std::make_unique<Bundle>(*Bundle::bundleWithPath(folder.path()));
        LayoutClassRegistry::shared().registerViewClass("PickerView", &PickerView::make);
        LayoutClassRegistry::shared().registerControllerClass("PanelController", [] {
            return LMRef<ViewController>(PanelController::make());
        });
    }
    void TearDown() override
    {
        // Device-profile and named-image state outlive a test, so both are reset before the base
        // fixture tears down.
        DeviceProfile::resetCurrent();
        purgeImagesNamed();
        UiTest::TearDown();
    }

    // Every layout is written to layouts/<name>.json in the temporary folder.
    void writeLayout(const std::string& name, const std::string& json) { folder.write("layouts/" + name + ".json", json); }

    // Loads a screen file with `owner`'s bindings; "" when it loaded.
    std::string loadError(const std::string& json, PanelController& owner)
    {
        writeLayout("probe", json);
        // Bindings come from the owner but are filled in only if the whole load succeeds, as the
        // fault test checks through `strength`.
        LayoutBindings bindings;
        owner.registerBindings(bindings);
        std::string error;
        LMRef<LayoutFile> file = LayoutFile::layoutNamed("probe", *bundle, &error);
        if (file && file->instantiateView(bindings, &error))
            return "";
        // A failed load with an empty message is reported as a failure, so it can never pass as
        // "".
        return error.empty() ? "failed without a reason" : error;
    }

    TempFolder folder;
    std::unique_ptr<Bundle> bundle;
};

// Subview order matters: the label is index 2 and the picker index 4. "dot.png" and "dot" both
// name images/dot.png, and the constraint's "outlet" binds it to `dialogCenter`.
const char* const kPanel = R"({"view": {"frame": [0, 0, 300, 200], "background": "clear", "subviews": [
    {"class": "Slider", "outlet": "strength", "frame": [10, 10, 228, 40], "min": 0, "max": 255, "value": 150,
     "actions": [{"event": "valueChanged", "action": "strengthDidChange"}]},
    {"class": "Button", "buttonType": "infoLight", "outlet": "infoButton", "tag": 7, "frame": [200, 140, 60, 60],
     "actions": [{"event": "touchUpInside", "action": "showInfoView"}]},
    {"class": "Label", "text": "Strength", "font": {"name": "helvetica", "size": 16}, "alignment": "center",
     "textColor": [1, 1, 1], "frame": [10, 60, 100, 20]},
    {"class": "ImageView", "image": "dot.png", "frame": [0, 0, 2, 2], "constraints": [{"outlet": "dialogCenter", "constant": 60}]},
    {"class": "PickerView", "id": "picker", "subviews": [{"class": "ImageView", "image": "dot", "outlet": "picker.crossHairs"}]}
]}})";

TEST_F(LayoutFileTest, ScreenFileBuildsTheTreeAndBindsOutletsAndActions)
{
    LMRef<PanelController> panel = PanelController::make();
    ASSERT_EQ(loadError(kPanel, *panel), "");
    ASSERT_TRUE(panel->strength);
    EXPECT_FLOAT_EQ(panel->strength->maximumValue(), 255);
    EXPECT_FLOAT_EQ(panel->strength->value(), 150);
    ASSERT_NE(panel->infoButton, nullptr);
    EXPECT_EQ(panel->infoButton->buttonType(), ButtonType::InfoLight);
    EXPECT_EQ(panel->infoButton->frame(), RectMake(200, 140, 60, 60));
    ASSERT_TRUE(panel->dialogCenter);
    EXPECT_EQ(panel->dialogCenter->constant(), 60);

    // Subviews keep the file's order, so index 2 is the Label entry.
    auto* label = dynamic_cast<Label*>(panel->strength->superview()->subviews()[2].get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Strength");
    EXPECT_EQ(label->font()->pointSize(), 16);
    EXPECT_EQ(label->textAlignment(), kTextAlignmentCenter);
    // The text colour [1, 1, 1] is read as white.
    EXPECT_EQ(label->textColor(), Color::white());
    auto* picker = dynamic_cast<PickerView*>(panel->strength->superview()->subviews()[4].get());
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->awake);
    EXPECT_EQ(picker->crossHairs->image()->pixelWidth(), 2);

    // Sending the events directly runs the bound actions; 7 is the button's "tag" from the file.
    panel->strength->sendActionsForControlEvents(kControlEventValueChanged);
    panel->infoButton->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(panel->actions, (std::vector<std::string>{"strength", "info 7"}));
}

TEST_F(LayoutFileTest, EveryFaultFailsTheLoadWithItsReasonAndLeavesTheOwnerAlone)
{
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each reason is a substring of the error. Where a path is shown, it points at the offending
    // value inside the file; where "probe:" is shown, the file name leads the message.
    const Case cases[] = {
        {R"({"view": {"subviews": [)", "probe: malformed JSON"},
        {R"({"views": {}})", "expects an object with \"view\" or \"scenes\""},
        {R"({"view": {"subviews": [{"class": "Sprocket"}]}})", "probe: /view/subviews/0/class: unknown view class \"Sprocket\""},
        {R"({"view": {"colour": [1, 0, 0]}})", "/view/colour: unknown attribute"},
        {R"({"view": {"class": "Label", "min": 3}})", "/view/min: does not apply to this class"},
        {R"({"view": {"frame": [0, 0, 10]}})", "/view/frame: expects 4 numbers"},
        {R"({"view": {"class": "ImageView", "image": "missing.png"}})", "/view/image: image \"missing.png\" not found"},
        {R"({"view": {"class": "Label", "font": {"name": "No Such Font", "size": 12}}})", "no font \"No Such Font\""},
        {R"({"view": {"class": "Slider", "outlet": "strength", "subviews": [{"outlet": "sizeSlider"}]}})",
         "/view/subviews/0/outlet: the owner has no outlet \"sizeSlider\""},
        {R"({"view": {"class": "Slider", "outlet": "strength", "subviews": [{"class": "Label", "outlet": "infoButton"}]}})",
         "outlet \"infoButton\" takes a Button"},
        {R"({"view": {"class": "Button", "actions": [{"event": "touchUpInside", "action": "nothing"}]}})",
         "/view/actions/0/action: the owner has no action \"nothing\""},
        {R"({"view": {"class": "Button", "actions": [{"event": "tickle", "action": "showInfoView"}]}})",
         "/view/actions/0/event: unknown control event"},
        {R"({"view": {"actions": [{"event": "touchUpInside", "action": "showInfoView"}]}})", "actions need a control"},
        {R"({"view": {"subviews": [{"id": "a"}, {"id": "a"}]}})", "/view/subviews/1/id: expects a name used once"},
        {R"({"view": {"outlet": "ghost.crossHairs"}})", "no view with id \"ghost\""},
        {R"({"view": {"class": "Label", "buttonType": "infoLight"}})", "/view/buttonType: a button type"},
        {R"({"view": {"class": 1}})", "/view/class: expects a class name"},
        {R"({"view": {"constraints": [{"constant": 60, "id": 2}]}})", "/view/constraints/0: expects {"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh owner per case, so an outlet left over from an earlier case cannot hide one set
        // by this case.
        LMRef<PanelController> panel = PanelController::make();
        const std::string error = loadError(c.json, *panel);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(panel->strength);  // the outlets that checked out were not set either
    }
    std::string error;
    // A name with no file fails in `layoutNamed` itself, before any instantiation.
    EXPECT_FALSE(LayoutFile::layoutNamed("nowhere", *bundle, &error));
    EXPECT_NE(error.find("no layout file \"nowhere\""), std::string::npos) << error;
}

// A screen of `depth` views, each the only subview of the one before; the last is `innermost`.
std::string nestedViews(size_t depth, const std::string& innermost = "{}")
{
    // Example: depth 3 gives {"view": {"subviews": [{"subviews": [{}]}]}}, three views, the
    // innermost being `innermost`.
    std::string text = R"({"view": )";
    for (size_t level = 1; level < depth; ++level)
        text += R"({"subviews": [)";
    text += innermost;
    for (size_t level = 1; level < depth; ++level)
        text += "]}";
    return text + "}";
}

// One parent holding `count` empty subviews, so `count` + 1 views in all. Example: 2 gives
// {"view": {"subviews": [{}, {}]}}.
std::string siblingViews(size_t count)
{
    std::string text = R"({"view": {"subviews": [{})";
    for (size_t i = 1; i < count; ++i)
        text += ", {}";
    return text + "]}}";
}

TEST_F(LayoutFileTest, NestingPastTheBoundsIsRefusedAndAtTheBoundLoads)
{
    const std::string deepButton = R"({"class": "Button", "actions": [{"event": "touchUpInside", "action": "showInfoView"}]})";
    // A frame of `depth` arrays in arrays, in the view, in the file's object: `depth` + 2 levels.
    const auto deepFrame = [](size_t depth) {
        // Example: depth 2 gives {"view": {"frame": [[]]}}, four levels in all.
        return R"({"view": {"frame": )" + std::string(depth, '[') + std::string(depth, ']') + "}}";
    };
    struct Case {
        std::string json;
        const char* reason;  // "" when it loads
    };
    // The view bound and the value-nesting bound are separate. 64 nested views use about 128
    // levels of JSON and load, 65 fail the view bound, and 10000 fail the 256-level JSON bound
    // first. A frame at exactly 256 levels parses and then fails as a frame; one level more fails
    // the parse.
    const Case cases[] = {
        {nestedViews(LayoutFile::kMaxViewNesting, deepButton), ""},
        {nestedViews(LayoutFile::kMaxViewNesting, R"({"subviews": []})"), ""},
        // Siblings close their objects as they go: 300 of them are 3 levels deep, not 302.
        {siblingViews(300), ""},
        {nestedViews(LayoutFile::kMaxViewNesting + 1), "/subviews: views nest deeper than 64 levels"},
        {nestedViews(10000), "probe: nests deeper than 256 levels"},
        {deepFrame(LayoutFile::kMaxDepth - 2), "probe: /view/frame: expects 4 numbers"},
        {deepFrame(LayoutFile::kMaxDepth - 1), "probe: nests deeper than 256 levels"},
        // Brackets in a string, past a quote it escapes, are text.
        {R"({"view": {"text": "\")" + std::string(LayoutFile::kMaxDepth, '[') + R"("}})", "/view/text: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.substr(0, 80));
        LMRef<PanelController> panel = PanelController::make();
        const std::string error = loadError(c.json, *panel);
        // An empty reason means the load must succeed with no error at all.
        if (*c.reason == '\0')
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(LayoutFileTest, FilesPastTheirSizeValueViewOrTextBoundsAreRefusedWithTheReason)
{
    // The root, its view and the "pad" array are 3 values; the pad's zeros make up the rest.
    const auto values = [](size_t count) {
        // `count` − 3 zeros, plus the root, the view and the pad array. Example: 65536 gives 65533
        // zeros.
        std::string zeros = "0";
        for (size_t i = 4; i < count; ++i)
            zeros += ",0";
        return R"({"view": {}, "pad": [)" + zeros + "]}";
    };
    const auto label = [](size_t length) {
        return R"({"view": {"class": "Label", "text": ")" + std::string(length, 'w') + R"("}})";
    };
    const auto scene = [](size_t subviews) {
        // siblingViews starts with the 9 characters {"view": and ends with one "}", so this
        // substring is the view object alone.
        const std::string file = siblingViews(subviews);  // {"view": VIEW}
        return R"({"controller": "PanelController", "view": )" + file.substr(9, file.size() - 10) + "}";
    };
    const std::string small = R"({"view": {}})";
    struct Case {
        const char* name;
        std::string json;
        std::string reason;  // "" when it loads
    };
    // Each bound is tested at its limit and one past it. The file is padded with spaces to exactly
    // the byte bound.
    const Case cases[] = {
        {"1 MiB", small + std::string(LayoutFile::kMaxFileBytes - small.size(), ' '), ""},
        {"a byte more", small + std::string(LayoutFile::kMaxFileBytes + 1 - small.size(), ' '),
         "probe.json: larger than 1048576 bytes"},
        {"65 536 values", values(65536), ""},
        {"65 537 values", values(65537), "probe: holds more than 65536 values"},
        // A view and its subviews.
        {"1024 views", siblingViews(1023), ""},
        {"1025 views", siblingViews(1024), "probe: holds more than 1024 views"},
        {"1025 views in two scenes", R"({"scenes": {"a": )" + scene(511) + R"(, "b": )" + scene(512) + "}}",
         "probe: holds more than 1024 views"},
        {"a label of 4096 bytes", label(4096), ""},
        {"a label of 4097 bytes", label(4097), "probe: holds a text or name longer than 4096 bytes"},
        {"a key of 4097 bytes", R"({"view": {}, ")" + std::string(4097, 'k') + R"(": 0})",
         "probe: holds a text or name longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LMRef<PanelController> panel = PanelController::make();
        const std::string error = loadError(c.json, *panel);
        if (c.reason.empty())
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(LayoutFileTest, TheTabletVariantWinsOnTheTabletOnly)
{
    // The "~tablet" file replaces the plain one only on the tablet; Phone568 falls back to the
    // plain file. "only" exists just as "~phone", so the tablet finds no file.
    writeLayout("panel", R"({"view": {"tag": 1}})");
    writeLayout("panel~tablet", R"({"view": {"tag": 2}})");
    writeLayout("only~phone", R"({"view": {"tag": 3}})");
    struct Case {
        DeviceClass device;
        const char* name;
        int64_t tag;  // 0: no file
    };
    const Case cases[] = {
        {DeviceClass::Phone, "panel", 1}, {DeviceClass::Phone568, "panel", 1}, {DeviceClass::Tablet, "panel", 2},
        {DeviceClass::Phone, "only", 3},  {DeviceClass::Tablet, "only", 0},
    };
    for (const Case& c : cases) {
        DeviceProfile::setCurrent(DeviceProfile::forClass(c.device));
        std::string error;
        LMRef<LayoutFile> file = LayoutFile::layoutNamed(c.name, *bundle, &error);
        // Loaded with empty bindings, since these files name no outlets or actions.
        LMRef<View> view = file ? file->instantiateView(LayoutBindings(), &error) : nullptr;
        EXPECT_EQ(view ? view->tag() : 0, c.tag) << c.name << " " << error;
    }
}

TEST_F(LayoutFileTest, StoryboardScenesMakeControllersWhoseViewsLoadLater)
{
    writeLayout("Storyboard", R"({"initialScene": "LeftMenuNavigationController", "scenes": {
        "LeftMenuNavigationController": {"controller": "NavigationController", "rootScene": "SideMenu",
                                         "navigationBarHidden": true},
        "SideMenu": {"controller": "PanelController", "title": "Menu", "presentationStyle": 5,
                     "view": {"subviews": [{"class": "Slider", "outlet": "strength"}]}},
        "Broken": {"controller": "Gearbox"},
        "NumberTitle": {"controller": "PanelController", "title": 3},
        "WordHidden": {"controller": "NavigationController", "rootScene": "SideMenu", "navigationBarHidden": "yes"}}})");
    std::string error;
    LMRef<LayoutFile> storyboard = LayoutFile::layoutNamed("Storyboard", *bundle, &error);
    ASSERT_TRUE(storyboard) << error;

    LMRef<ViewController> initial = storyboard->instantiateInitialViewController(&error);
    auto* navigation = dynamic_cast<NavigationController*>(initial.get());
    ASSERT_NE(navigation, nullptr) << error;
    // The initial scene's root scene becomes the navigation controller's top controller, created
    // with its title and presentation style (5 is read as OverFullScreen).
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    auto* menu = dynamic_cast<PanelController*>(navigation->topViewController());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Menu");
    EXPECT_EQ(menu->modalPresentationStyle(), ModalPresentationStyle::OverFullScreen);
    // The scene's view is not built until `view()` is first called; only then is the "strength"
    // outlet bound.
    EXPECT_FALSE(menu->isViewLoaded());
    EXPECT_FALSE(menu->strength);
    ASSERT_NE(menu->view(), nullptr);
    EXPECT_TRUE(menu->strength);

    // Each instantiation makes new objects.
    EXPECT_NE(storyboard->instantiateViewController("SideMenu", &error).get(), menu);

    EXPECT_FALSE(storyboard->instantiateViewController("Missing", &error));
    EXPECT_NE(error.find("no scene \"Missing\""), std::string::npos);
    EXPECT_FALSE(storyboard->instantiateViewController("Broken", &error));
    EXPECT_NE(error.find("unknown controller class \"Gearbox\""), std::string::npos);
    // A title that is a number and a hidden flag that is a word fail the scene with a path to it.
    for (const char* malformed : {"NumberTitle", "WordHidden"}) {
        EXPECT_FALSE(storyboard->instantiateViewController(malformed, &error));
        EXPECT_NE(error.find("/scenes/" + std::string(malformed) + ": expects {"), std::string::npos) << error;
    }
    // A storyboard has no top-level "view", so it cannot be instantiated as a screen.
    EXPECT_FALSE(storyboard->instantiateView(LayoutBindings(), &error));
}

TEST_F(LayoutFileTest, RootScenesLeadingBackOrTooDeepAreRefused)
{
    // "s1" to "s65": each the root scene of the one before.
    std::string chain;
    // Scenes s1 to s64, each naming the next as root; s65 ends the chain. Starting at s2 gives 64
    // levels and loads; starting at s1 gives 65 and fails at s64's link.
    for (size_t i = 1; i <= LayoutFile::kMaxViewNesting; ++i)
        chain += R"("s)" + std::to_string(i) + R"(": {"controller": "NavigationController", "rootScene": "s)" +
                 std::to_string(i + 1) + R"("}, )";
    writeLayout("Cycles", R"({"initialScene": "start", "scenes": {)" + chain + R"(
        "s65": {"controller": "NavigationController"},
        "self": {"controller": "NavigationController", "rootScene": "self"},
        "a": {"controller": "NavigationController", "rootScene": "b"},
        "b": {"controller": "NavigationController", "rootScene": "a"},
        "start": {"controller": "NavigationController", "rootScene": "a"}}})");
    std::string error;
    LMRef<LayoutFile> storyboard = LayoutFile::layoutNamed("Cycles", *bundle, &error);
    ASSERT_TRUE(storyboard) << error;
    struct Case {
        const char* scene;
        const char* reason;  // "" when it loads
    };
    const Case cases[] = {
        {"self", R"(Cycles: /scenes/self/rootScene: root scenes lead back in a cycle: "self" -> "self")"},
        {"a", R"(Cycles: /scenes/b/rootScene: root scenes lead back in a cycle: "a" -> "b" -> "a")"},
        {"start", R"(Cycles: /scenes/b/rootScene: root scenes lead back in a cycle: "a" -> "b" -> "a")"},
        {"s2", ""},
        {"s1", "Cycles: /scenes/s64/rootScene: root scenes nest deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        // Cleared because the loading case expects exactly "", and the last case left an error
        // behind.
        error.clear();
        LMRef<ViewController> controller = storyboard->instantiateViewController(c.scene, &error);
        EXPECT_EQ(controller == nullptr, *c.reason != '\0') << c.scene;
        EXPECT_EQ(error, c.reason);
    }
    // The initial scene is "start", so this fails with the same cycle error.
    EXPECT_FALSE(storyboard->instantiateInitialViewController(&error));
    EXPECT_EQ(error, cases[2].reason);
}

TEST_F(LayoutFileTest, ControllerLoadsItsNamedLayoutFromTheMainBundleOrSaysWhyNot)
{
    ScopedEnvironment environment;
    // Points the main bundle at the temporary folder; the main bundle is reset so it is found
    // again from the new setting, and reset once more at the end.
    environment.set("GRAFONA_RESOURCES", folder.path().c_str());
    Bundle::resetMainBundle();
    writeLayout("settings", kPanel);
    LMRef<PanelController> panel = PanelController::withLayout("settings");
    ASSERT_NE(panel->view(), nullptr);
    EXPECT_EQ(panel->view()->frame(), RectMake(0, 0, 300, 200));
    EXPECT_EQ(panel->strength->superview(), panel->view());

    CaptureLog log;
    LMRef<PanelController> missing = PanelController::withLayout("settings9");
    // A missing layout still gives the controller a view, just a plain one with no outlets bound,
    // and logs exactly one line.
    ASSERT_NE(missing->view(), nullptr);  // a plain view instead, and one line saying why
    EXPECT_FALSE(missing->strength);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no layout file \"settings9\""), std::string::npos);

    // A file past a bound takes the same road.
    writeLayout("settings", siblingViews(LayoutFile::kMaxViews));
    LMRef<PanelController> refused = PanelController::withLayout("settings");
    ASSERT_NE(refused->view(), nullptr);
    EXPECT_TRUE(refused->view()->subviews().empty());
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[1].find("settings: holds more than 1024 views"), std::string::npos) << log.lines()[1];
    Bundle::resetMainBundle();
}

} // namespace
