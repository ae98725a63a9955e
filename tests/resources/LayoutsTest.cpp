/*
 * Loads each layout of the built bundle with an Owner that binds the outlets and actions its
 * screen's controller declares. It then checks that every outlet was set with a view of its kind
 * and that tapping every control calls exactly the declared actions. It also checks root sizes,
 * tags, slider ranges and pager width. screens() is the table of expectations, and Owner turns one
 * entry into LayoutBindings while keeping the outlet fields so tests can read them after the load.
 * SetUp registers PickerView under the class name ColorPickerView, so the picker layout builds one
 * that binds its own outlets.
 */
#include "BundleFixture.h"

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutClassRegistry.h"
#include "ui/LayoutFile.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The kinds of outlet the screens' controllers declare.
enum class Kind { View, Slider, Switch, Button, ScrollView, ImageView, Label };

// One outlet the controller declares: its name and the view class it must hold.
struct Outlet {
    std::string name;
    Kind kind;
};

// Holds one field per outlet, of the outlet's kind, so that loading fails on a view of another
// class; records the actions the controls call.
class Owner {
public:
    // Each bound action appends the action name and the sender's tag to called.
    Owner(const std::vector<Outlet>& outlets, const std::vector<std::string>& actions)
    {
        for (const Outlet& outlet : outlets)
            bindOutlet(bindings_, outlet);
        for (const std::string& action : actions)
            bindings_.action(action, [this, action](View* sender) { called.push_back({action, sender->tag()}); });
    }
    // The action lambdas capture this, and bindings_ holds them, so a copy would record its calls
    // into the original; copying is therefore deleted.
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    // Public so that PickerView can bind into the bindings the loader hands it rather than into
    // bindings_; the fields still live in this Owner.
    void bindOutlet(LayoutBindings& bindings, const Outlet& outlet)
    {
        switch (outlet.kind) {
        case Kind::View: bind<View>(bindings, outlet.name); break;
        case Kind::Slider: bind<Slider>(bindings, outlet.name); break;
        case Kind::Switch: bind<Switch>(bindings, outlet.name); break;
        case Kind::Button: bind<Button>(bindings, outlet.name); break;
        case Kind::ScrollView: bind<ScrollView>(bindings, outlet.name); break;
        case Kind::ImageView: bind<ImageView>(bindings, outlet.name); break;
        case Kind::Label: bind<Label>(bindings, outlet.name); break;
        }
    }

    const LayoutBindings& bindings() const { return bindings_; }
    // at throws std::out_of_range for a name that was never bound.
    bool isSet(const std::string& name) const { return isSet_.at(name)(); }
    template <class T>
    T* field(const std::string& name) const
    {
        // This throws when the name was not bound under kind T; it returns null when the name was
        // bound but the load never set it.
        return std::get<std::map<std::string, T*>>(fields_).at(name);
    }

    std::vector<std::pair<std::string, int64_t>> called;

private:
    template <class T>
    void bind(LayoutBindings& bindings, const std::string& name)
    {
        // operator[] creates the entry, and std::map nodes never move on later insertions. The
        // reference handed to bindings.outlet and captured by isSet_ therefore stays valid as more
        // outlets are bound.
        T*& field = std::get<std::map<std::string, T*>>(fields_)[name];
        bindings.outlet(name, field);
        isSet_[name] = [&field] { return field != nullptr; };
    }

    LayoutBindings bindings_;
    // Holds one map per kind, picked by std::get on its type, so each pointer type may appear only
    // once in the tuple.
    std::tuple<std::map<std::string, View*>, std::map<std::string, Slider*>, std::map<std::string, Switch*>,
               std::map<std::string, Button*>, std::map<std::string, ScrollView*>, std::map<std::string, ImageView*>,
               std::map<std::string, Label*>>
        fields_;
    std::map<std::string, std::function<bool()>> isSet_;
};

// The colour picker's view class, as the application registers it: the outlets are its own.
const std::vector<Outlet> kPickerOutlets = {
    {"crossHairs", Kind::ImageView}, {"brightnessBar", Kind::ImageView}, {"showColor", Kind::View},
    {"colorInHex", Kind::Label}, {"Rcoords", Kind::Label}, {"Gcoords", Kind::Label}, {"Bcoords", Kind::Label},
    {"Hcoords", Kind::Label}, {"Scoords", Kind::Label}, {"Lcoords", Kind::Label},
    {"backgroundImageView", Kind::ImageView}};

class PickerView : public View {
public:
    static LMRef<View> make()
    {
        // The view is built through lmInit with initWithFrame(RectZero), and its address is kept
        // in last before the reference is returned.
        LMRef<View> view(lmInit(new PickerView, [](PickerView& v) { return v.initWithFrame(RectZero); }));
        last = static_cast<PickerView*>(view.get());
        return view;
    }
    // Binds kPickerOutlets into the bindings the loader passes, with the fields in this view's own
    // owner.
    void registerBindings(LayoutBindings& bindings) override
    {
        for (const Outlet& outlet : kPickerOutlets)
            owner.bindOutlet(bindings, outlet);
    }
    // Does not own the view; it is valid only while the loaded tree that holds the view is alive.
    static PickerView* last;  // the one made last (the layout tree owns it)
    // Starts with nothing bound; only registerBindings fills it.
    Owner owner{std::vector<Outlet>{}, std::vector<std::string>{}};
};
PickerView* PickerView::last = nullptr;

// A layout with the outlets and actions its controller declares; a size of {0, 0} leaves the
// root's frame unchecked.
struct Screen {
    std::string layout;
    Size size;
    std::vector<Outlet> outlets;
    std::vector<std::string> actions;  // every one wired to some control
};

// Every panel starts with the splitScreen switch, then its sliders, then infoButton unless info is
// false. panelOutlets({"threshVal"}) gives splitScreen, threshVal, infoButton.
std::vector<Outlet> panelOutlets(std::vector<std::string> sliders, bool info = true)
{
    std::vector<Outlet> outlets{{"splitScreen", Kind::Switch}};
    for (const std::string& slider : sliders)
        outlets.push_back({slider, Kind::Slider});
    if (info)
        outlets.push_back({"infoButton", Kind::Button});
    return outlets;
}

std::vector<Screen> screens()
{
    // The first settings panel has no infoButton but has five plain views, _view1 to _view5.
    std::vector<Outlet> first = panelOutlets({"strength", "blurRadius"}, false);
    for (int n = 1; n <= 5; ++n)
        first.push_back({"_view" + std::to_string(n), Kind::View});
    // Seven outlets: button4 and button5, plus button1 to button3, each followed by a matching
    // View such as button1view.
    std::vector<Outlet> paint = {{"button4", Kind::Button}, {"button5", Kind::Button}};
    for (int n = 1; n <= 3; ++n) {
        paint.push_back({"button" + std::to_string(n), Kind::Button});
        paint.push_back({"button" + std::to_string(n) + "view", Kind::View});
    }
    std::vector<Outlet> swatches;
    // Fifteen swatch buttons, button0 to button14.
    for (int n = 0; n <= 14; ++n)
        swatches.push_back({"button" + std::to_string(n), Kind::Button});
    const std::vector<std::string> about = {"mailButton", "flyerButton", "rateButtonPressed", "showHelp", "backButton"};
    const std::vector<Outlet> pager = {{"sV", Kind::ScrollView}};
    // Screens with no outlets, such as ColorPickerViewController, bind nothing through the owner;
    // the picker's outlets come from PickerView.
    return {
        {"settings", {300, 200}, first, {}},
        {"settings2", {0, 0}, panelOutlets({"blurStrength"}), {}},
        {"settings3", {0, 0}, panelOutlets({"threshVal"}), {}},
        {"settings4", {0, 0}, panelOutlets({"blurVal"}), {}},
        {"settings5", {0, 0}, panelOutlets({"blurRadius", "strength", "opacityVal"}), {}},
        {"settings6", {0, 0}, panelOutlets({"strength", "outlineDarkness"}), {}},
        {"settings7", {0, 0}, panelOutlets({"strength", "outlineDarkness"}), {}},
        {"PaintMode", {320, 100}, paint,
         {"button1Pressed", "button2Pressed", "button3Pressed", "button4Pressed", "button5Pressed"}},
        {"BrushSize", {0, 0},
         {{"sizeSlider", Kind::Slider}, {"paintStrengthSlider", Kind::Slider}, {"clearAllButton", Kind::Button},
          {"centerImageButton", Kind::Button}},
         {}},
        {"ChooseColor", {0, 0}, swatches, {"colorButtonPressed"}},
        {"ColorPickerViewController", {320, 440}, {}, {}},
        {"PaperViewController", {320, 480}, pager, {"doneButton"}},
        {"PaperViewController_ip5", {320, 568}, pager, {"doneButton"}},
        {"AboutView", {320, 480}, pager, about},
        {"AboutView_ip5", {320, 568}, pager, about},
        {"AboutView_iPad", {768, 1024}, pager, about},
        {"AboutScreenViewController", {320, 440}, {},
         {"pressedEmailSupport", "presssedTellYourFriends", "pressedViewAppCatalog", "pressedCloseAboutScreen"}},
    };
}

// screens() is rebuilt on each call and a copy is returned. An unknown name records a failure and
// returns an empty Screen, whose Owner binds nothing.
Screen screenNamed(const std::string& layout)
{
    for (Screen& screen : screens()) {
        if (screen.layout == layout)
            return screen;
    }
    ADD_FAILURE() << "no screen " << layout;
    return {};
}

class BundleLayouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        LayoutClassRegistry::shared().registerViewClass("ColorPickerView", &PickerView::make);
    }

    LMRef<View> load(const std::string& name, const Owner& owner)
    {
        std::string error;
        LMRef<LayoutFile> file = LayoutFile::layoutNamed(name, builtBundle(), &error);
        // A failed lookup skips instantiation and returns null; the error from either step is
        // printed when the load fails.
        LMRef<View> view = file ? file->instantiateView(owner.bindings(), &error) : nullptr;
        EXPECT_TRUE(view) << error;
        return view;
    }
};

// Sends every control's touch-up-inside, depth first.
void tapAll(View& view)
{
    // Each control fires touch-up-inside once; views that are not controls pass straight on to
    // their children.
    if (auto* control = dynamic_cast<Control*>(&view))
        control->sendActionsForControlEvents(kControlEventTouchUpInside);
    for (const LMRef<View>& subview : view.subviews())
        tapAll(*subview);
}

TEST_F(BundleLayouts, EveryScreenLoadsWithItsOutletsOfTheirKindsAndItsActionsWired)
{
    // A missing image, outlet or action, or an outlet of another class, fails the load.
    for (const Screen& screen : screens()) {
        SCOPED_TRACE(screen.layout);
        Owner owner(screen.outlets, screen.actions);
        LMRef<View> view = load(screen.layout, owner);
        ASSERT_TRUE(view);
        for (const Outlet& outlet : screen.outlets)
            EXPECT_TRUE(owner.isSet(outlet.name)) << outlet.name;
        if (screen.size.width > 0) {
            EXPECT_EQ(view->frame().size, screen.size);
        }
        tapAll(*view);
        std::set<std::string> called;
        for (const auto& [action, tag] : owner.called)
            called.insert(action);
        // Comparing sets catches a declared action that no control calls; an action called by
        // several controls counts once.
        EXPECT_EQ(called, std::set<std::string>(screen.actions.begin(), screen.actions.end()));
    }
}

TEST_F(BundleLayouts, SwatchesAndThePickerButtonCallOneActionWithTheirTags)
{
    const Screen screen = screenNamed("ChooseColor");
    Owner owner(screen.outlets, screen.actions);
    LMRef<View> view = load("ChooseColor", owner);
    ASSERT_TRUE(view);
    tapAll(*view);
    std::vector<int64_t> tags;
    for (const auto& [action, tag] : owner.called)
        tags.push_back(tag);
    std::sort(tags.begin(), tags.end());
    // Sixteen calls, tagged 0 to 15 with each tag exactly once; all of them go to
    // colorButtonPressed, the screen's only action.
    std::vector<int64_t> expected(16);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(tags, expected);
}

TEST_F(BundleLayouts, ColourPickerViewConnectsItsOwnOutlets)
{
    Owner owner({}, {});
    LMRef<View> view = load("ColorPickerViewController", owner);
    ASSERT_TRUE(view);
    // The loaded root is the PickerView itself, and the owner passed to load binds nothing.
    ASSERT_EQ(view.get(), PickerView::last);
    for (const Outlet& outlet : kPickerOutlets)
        EXPECT_TRUE(PickerView::last->owner.isSet(outlet.name)) << outlet.name;
}

TEST_F(BundleLayouts, SlidersReachTheValuesTheSceneGivesThem)
{
    // The scene sets each slider to its effect's default, and the paint strength to 150 or 255;
    // a range that stops short would clamp the value the handlers then store.
    struct Case {
        const char* layout;
        const char* slider;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"settings", "strength", {3}}, {"settings", "blurRadius", {6}}, {"settings2", "blurStrength", {15}},
        {"settings3", "threshVal", {75}}, {"settings4", "blurVal", {9}}, {"settings5", "strength", {3}},
        {"settings5", "blurRadius", {6}}, {"settings5", "opacityVal", {0.2f}}, {"settings6", "strength", {2}},
        {"settings6", "outlineDarkness", {200}}, {"settings7", "strength", {3}},
        {"BrushSize", "paintStrengthSlider", {150, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.slider);
        const Screen screen = screenNamed(c.layout);
        Owner owner(screen.outlets, screen.actions);
        ASSERT_TRUE(load(c.layout, owner));
        Slider* slider = owner.field<Slider>(c.slider);
        for (float value : c.values) {
            // A slider whose range stops short, such as a maximum below 255, would hand back a
            // clamped value and fail the comparison.
            slider->setValue(value);
            EXPECT_FLOAT_EQ(slider->value(), value);
        }
    }
}

TEST_F(BundleLayouts, AboutPagerPagesAreOneScreenWide)
{
    // The page number comes from the pager's width; the flyer is four pages of 320.
    for (const char* name : {"AboutView", "AboutView_ip5", "AboutView_iPad"}) {
        SCOPED_TRACE(name);
        const Screen screen = screenNamed(name);
        Owner owner(screen.outlets, screen.actions);
        ASSERT_TRUE(load(name, owner));
        // Every variant, the 768-wide layout included, must keep a 320-wide pager.
        EXPECT_EQ(owner.field<ScrollView>("sV")->frame().size.width, 320);
    }
}

} // namespace
