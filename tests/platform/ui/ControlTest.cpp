/*
 * Exercises the control layer by building controls in the fixture's window, driving them with
 * simulated finger phases, taps and drags, and comparing the ordered event names that `listen`
 * records against the expected sequence. The tests cover button touch tracking, highlight and
 * per-state appearance, action lists changed while an action runs, slider value tracking and
 * clamping, switch and page control stepping, and text field and text view editing through a
 * delegate and first-responder changes. `events` is shared by every case in a test, so
 * table-driven tests clear it between cases.
 */
#include "UiTestFixture.h"

#include "image/Image.h"
#include "ui/Button.h"
#include "ui/PageControl.h"
#include "ui/Slider.h"
#include "ui/Switch.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

#include <string>
#include <vector>

namespace {

using Phase = PointerEvent::Phase;

class ControlTest : public UiTest {
protected:
    // Controls are added as subviews of this window, so every touch point below is in window
    // coordinates.
    LMRef<Window> window = makeWindow();
    // Filled in dispatch order by the actions `listen` installs; tests compare the whole vector,
    // so it must be cleared between phases.
    std::vector<std::string> events;

    // Records every event of the control by name.
    void listen(Control& control)
    {
        // Each entry installs its own action, so the recorded order is the order in which the
        // control sends its events, not the order of this table.
        const std::pair<ControlEvents, const char*> names[] = {
            {kControlEventTouchDown, "down"},          {kControlEventTouchDownRepeat, "repeat"},
            {kControlEventTouchDragInside, "drag-in"}, {kControlEventTouchDragOutside, "drag-out"},
            {kControlEventTouchDragEnter, "enter"},    {kControlEventTouchDragExit, "exit"},
            {kControlEventTouchUpInside, "up-in"},     {kControlEventTouchUpOutside, "up-out"},
            {kControlEventTouchCancel, "cancel"},      {kControlEventValueChanged, "value"},
            {kControlEventEditingDidBegin, "edit-begin"}, {kControlEventEditingChanged, "edit-changed"},
            {kControlEventEditingDidEnd, "edit-end"}, {kControlEventEditingDidEndOnExit, "edit-exit"},
        };
        // The actions capture `this`, so they append to this fixture's `events` for as long as the
        // control keeps them.
        for (const auto& [event, name] : names)
            control.addAction([this, name = std::string(name)](Control*) { events.push_back(name); }, event);
    }

    // A 2×2 grey image whose four bytes all equal `shade`; distinct shades give distinct objects
    // that tests compare by pointer.
    LMRef<Image> image(uint8_t shade)
    {
        return Image::imageWithPixels(2, 2, 8, 8, 2, ColorModel::Grey, kImageAlphaNone, std::vector<uint8_t>(4, shade));
    }
};

TEST_F(ControlTest, ButtonTouchSequences)
{
    // `touches` is replayed in order through `finger`; `expected` is the full list of event names
    // the button must send.
    struct Case {
        const char* name;
        std::vector<std::pair<Phase, Point>> touches;
        std::vector<std::string> expected;
    };
    // The button covers (100, 100)–(200, 150); "inside" reaches 70 points beyond its edges.
    const Case cases[] = {
        {"tap", {{Phase::Began, {150, 120}}, {Phase::Ended, {150, 120}}}, {"down", "up-in"}},
        {"drag within the margin",
         {{Phase::Began, {150, 120}}, {Phase::Moved, {260, 120}}, {Phase::Ended, {260, 120}}},
         {"down", "drag-in", "up-in"}},
        {"drag out and lift",
         {{Phase::Began, {150, 120}}, {Phase::Moved, {300, 120}}, {Phase::Ended, {300, 120}}},
         {"down", "drag-out", "exit", "up-out"}},
        {"drag out and back",
         {{Phase::Began, {150, 120}}, {Phase::Moved, {300, 120}}, {Phase::Moved, {150, 120}}, {Phase::Ended, {150, 120}}},
         {"down", "drag-out", "exit", "drag-in", "enter", "up-in"}},
        {"cancelled", {{Phase::Began, {150, 120}}, {Phase::Cancelled, {150, 120}}}, {"down", "cancel"}},
        {"outside", {{Phase::Began, {20, 20}}, {Phase::Ended, {20, 20}}}, {}},
    };
    // Each case gets a fresh button and removes it at the end, so the next case's touches cannot
    // reach a leftover button. Example: the button's right edge is x = 200. A move to x = 260 is
    // 60 past it, inside the 70-point margin, so it gives "drag-in". A move to x = 300 is 100 past
    // it, so it gives "drag-out" and "exit".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LMRef<Button> button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame(RectMake(100, 100, 100, 50));
        window->addSubview(button.get());
        listen(*button);
        for (const auto& [phase, at] : c.touches)
            finger(*window, phase, at);
        EXPECT_EQ(events, c.expected);
        // The highlight must be cleared after every sequence, including a cancel and a touch that
        // never hit the button.
        EXPECT_FALSE(button->isHighlighted());
        events.clear();
        button->removeFromSuperview();
    }
}

TEST_F(ControlTest, ActionsChangedByARunningActionTakeEffectFromTheNextEvent)
{
    LMRef<Button> button = Button::buttonWithType(ButtonType::Custom);
    // Captured by reference and assigned only after the first action is added; the first action
    // reads it only when it runs, by which time it holds the second action's id.
    Control::ActionId second = 0;
    button->addAction([&](Control* sender) {
        events.push_back("first");
        sender->removeAction(second);
        sender->addAction([&](Control*) { events.push_back("added"); }, kControlEventTouchUpInside);
    }, kControlEventTouchUpInside);
    second = button->addAction([&](Control*) { events.push_back("second"); }, kControlEventTouchUpInside);
    button->sendActionsForControlEvents(kControlEventTouchUpInside);
    // The result shows that in this dispatch, the action removed by the running one does not run,
    // and neither does the action it added.
    EXPECT_EQ(events, std::vector<std::string>{"first"});
    events.clear();
    // After everything is removed, sending every event runs nothing, and the mask of registered
    // events is empty.
    button->removeAllActions();
    button->sendActionsForControlEvents(kControlEventAllEvents);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(button->allControlEvents(), 0u);
}

TEST_F(ControlTest, HighlightFollowsTheFingerAndDisabledControlsSwallowTouches)
{
    LMRef<Button> button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame(RectMake(100, 100, 100, 50));
    window->addSubview(button.get());
    listen(*button);
    // A touch that begins inside highlights the button; a move 100 points past its right edge,
    // beyond the margin, removes the highlight.
    finger(*window, Phase::Began, {150, 120});
    EXPECT_TRUE(button->isHighlighted());
    finger(*window, Phase::Moved, {300, 120});
    EXPECT_FALSE(button->isHighlighted());
    finger(*window, Phase::Ended, {300, 120});

    events.clear();
    // A disabled button sends no events for a tap, yet hit-testing still returns it.
    button->setEnabled(false);
    tap(*window, {150, 120});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(window->hitTest({150, 120}), button.get());  // still in the way of what lies under it
}

TEST_F(ControlTest, ButtonShowsThePerStateValueOrTheNormalOne)
{
    LMRef<Button> button = Button::buttonWithType(ButtonType::Custom);
    LMRef<Image> normal = image(10), selected = image(20), highlighted = image(30);
    button->setImage(normal.get(), kControlStateNormal);
    button->setImage(selected.get(), kControlStateSelected);
    button->setImage(highlighted.get(), kControlStateHighlighted);
    button->setTitle("Go", kControlStateNormal);
    button->setTitle("Stop", kControlStateDisabled);

    struct Case {
        bool selected, highlighted, enabled;
        Image* image;
        const char* title;
    };
    // Only the normal, selected and highlighted images and the normal and disabled titles are set.
    // Every other state combination shows the normal value, and the image view and title label
    // mirror the current values.
    const Case cases[] = {
        {false, false, true, normal.get(), "Go"},
        {true, false, true, selected.get(), "Go"},
        {false, true, true, highlighted.get(), "Go"},
        {true, true, true, normal.get(), "Go"},  // selected + highlighted has no value of its own
        {false, false, false, normal.get(), "Stop"},
    };
    for (const Case& c : cases) {
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        button->setEnabled(c.enabled);
        EXPECT_EQ(button->currentImage(), c.image);
        EXPECT_EQ(button->imageView()->image(), c.image);
        EXPECT_EQ(button->currentTitle(), c.title);
        EXPECT_EQ(button->titleLabel()->text(), c.title);
    }
    // An info-light button gets a 22×22 frame from the factory alone.
    EXPECT_EQ(Button::buttonWithType(ButtonType::InfoLight)->frame().size, SizeMake(22, 22));
}

TEST_F(ControlTest, SliderFollowsADragOfItsThumb)
{
    // Track 228 points wide for a 28-point thumb: 100 values over 200 points of travel.
    LMRef<Slider> slider = Slider::sliderWithFrame(RectMake(10, 100, 228, 40));
    slider->setMaximumValue(100);
    slider->setValue(50);
    window->addSubview(slider.get());
    listen(*slider);
    // 10 is the track's origin, plus 100 points for value 50 at 0.5 values per point, plus 14 for
    // half the thumb. Dragging it 40 points right adds 20, so the value reaches 70; the vertical
    // drift does not matter.
    const double thumbX = 10 + 100 + 14;  // the thumb's centre in the window
    drag(*window, {thumbX, 120}, {{thumbX + 20, 125}, {thumbX + 20, 125}, {thumbX + 40, 130}});
    EXPECT_FLOAT_EQ(slider->value(), 70);
    // The value changes before the drag is reported; a move that changes nothing sends no value.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "value", "drag-in", "drag-in", "value", "drag-in", "up-in"}));

    events.clear();
    // 500 points would be 250 values past 70, but the value stops at the maximum of 100.
    drag(*window, {thumbX + 40, 120}, {{thumbX + 500, 120}});  // far past the end: clamped
    EXPECT_FLOAT_EQ(slider->value(), 100);

    events.clear();
    // At value 100 the thumb is centred at x = 224, so a touch at x = 20 misses it. The slider
    // still sends touch events but leaves its value alone.
    drag(*window, {20, 120}, {{100, 120}});  // away from the thumb: the value stays
    EXPECT_FLOAT_EQ(slider->value(), 100);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "drag-in", "up-in"}));

    events.clear();
    slider->setContinuous(false);
    // The thumb centre at value 100. Moving it 40 points left is −20, giving 80, and with
    // continuous updates off, the single "value" comes just before "up-in".
    const double endX = 10 + 200 + 14;
    drag(*window, {endX, 120}, {{endX - 20, 120}, {endX - 40, 120}});
    EXPECT_FLOAT_EQ(slider->value(), 80);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "drag-in", "drag-in", "value", "up-in"}));  // at the end only
}

TEST_F(ControlTest, SliderValueStaysInItsRange)
{
    // Raising the minimum above the maximum pulls the maximum up with it. Values set outside the
    // range are clamped to it, and lowering the maximum below the current value (15 → 12) pulls
    // the value down.
    LMRef<Slider> slider = Slider::slider();
    slider->setMinimumValue(10);
    EXPECT_FLOAT_EQ(slider->maximumValue(), 10);  // raised to the new minimum
    slider->setMaximumValue(20);
    slider->setValue(25);
    EXPECT_FLOAT_EQ(slider->value(), 20);
    slider->setValue(-5);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    slider->setValue(15);
    slider->setMaximumValue(12);
    EXPECT_FLOAT_EQ(slider->value(), 12);
}

TEST_F(ControlTest, SwitchFlipsOnATapAndNotFromCode)
{
    // The 10×10 frame is replaced by the switch's fixed size.
    LMRef<Switch> toggle = Switch::switchWithFrame(RectMake(100, 100, 10, 10));
    EXPECT_EQ(toggle->frame().size, Switch::kSize);
    window->addSubview(toggle.get());
    listen(*toggle);
    // Changing the state from code sends no events; only the tap that follows sends "value",
    // between "down" and "up-in".
    toggle->setOn(true, true);
    EXPECT_TRUE(events.empty());
    tap(*window, {110, 110});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(events, (std::vector<std::string>{"down", "value", "up-in"}));
}

TEST_F(ControlTest, PageControlStepsTowardsTheTappedSide)
{
    // A tap on the right half (x = 300 of 320) steps forward one page and a tap on the left steps
    // back. From page 0, two right taps reach 2 and one left tap returns to 1.
    LMRef<PageControl> pages = PageControl::pageControlWithFrame(RectMake(0, 400, 320, 40));
    pages->setNumberOfPages(4);
    window->addSubview(pages.get());
    listen(*pages);
    tap(*window, {300, 420});
    tap(*window, {300, 420});
    EXPECT_EQ(pages->currentPage(), 2);
    tap(*window, {10, 420});
    EXPECT_EQ(pages->currentPage(), 1);
    pages->setCurrentPage(3);
    events.clear();
    // On the last page the step is refused, so only the touch events are recorded.
    tap(*window, {300, 420});  // already on the last page: no change, no event
    EXPECT_EQ(pages->currentPage(), 3);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up-in"}));
    // Shrinking to 2 pages pulls the current page from 3 down to the last valid index, 1.
    pages->setNumberOfPages(2);
    EXPECT_EQ(pages->currentPage(), 1);
}

// Records each delegate call in order. It refuses to begin editing while `allowBegin` is false,
// refuses any change whose text is "!", and ends editing itself when return is pressed.
class RecordingFieldDelegate final : public TextFieldDelegate {
public:
    bool textFieldShouldBeginEditing(TextField&) override { calls.push_back("should-begin"); return allowBegin; }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("did-begin"); }
    bool textFieldShouldChangeCharacters(TextField&, const TextRange& range, const std::string& text) override
    {
        // The range is recorded as location+length in bytes, which is how the test sees "é" take
        // two bytes.
        calls.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length) + " '" + text + "'");
        return text != "!";
    }
    bool textFieldShouldReturn(TextField& field) override
    {
        calls.push_back("return");
        field.resignFirstResponder();
        return true;
    }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("did-end"); }

    std::vector<std::string> calls;
    bool allowBegin = true;
};

TEST_F(ControlTest, TextFieldEditsThroughItsDelegate)
{
    LMRef<TextField> field = TextField::textFieldWithFrame(RectMake(20, 20, 200, 30));
    RecordingFieldDelegate delegate;
    field->setDelegate(&delegate);
    window->addSubview(field.get());
    listen(*field);

    // Inserting before editing begins fails without consulting the delegate, which is why the
    // recorded calls start with the first "should-begin".
    EXPECT_FALSE(field->insertText("x"));  // not editing yet
    delegate.allowBegin = false;
    // With begin refused, the tap records only "down" and "up-in"; the second tap adds
    // "edit-begin" between them.
    tap(*window, {50, 30});
    EXPECT_FALSE(field->isEditing());
    delegate.allowBegin = true;
    tap(*window, {50, 30});
    ASSERT_TRUE(field->isFirstResponder());
    // "hé" is 3 bytes in UTF-8 (1 + 2), so the refused "!" is offered at location 3. The refusal
    // sends no "edit-changed".
    EXPECT_TRUE(field->insertText("hé"));
    EXPECT_FALSE(field->insertText("!"));
    EXPECT_TRUE(field->deleteBackward());  // the two bytes of "é" go together
    EXPECT_EQ(field->text(), "h");
    // The delegate resigns the field, which gives "did-end", then "edit-end" and finally
    // "edit-exit" from the return key.
    EXPECT_TRUE(field->returnKey());
    EXPECT_FALSE(field->isEditing());

    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"should-begin", "should-begin", "did-begin", "change 0+0 'hé'",
                                                        "change 3+0 '!'", "change 1+2 ''", "return", "did-end"}));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up-in", "down", "edit-begin", "up-in", "edit-changed",
                                                "edit-changed", "edit-end", "edit-exit"}));
}

TEST_F(ControlTest, FocusMovesBetweenTextInputs)
{
    LMRef<TextField> name = TextField::textFieldWithFrame(RectMake(0, 0, 100, 30));
    LMRef<TextView> message = TextView::textViewWithFrame(RectMake(0, 50, 100, 100));
    // Making the text view first responder ends the field's editing. Return in a text view inserts
    // a newline instead of ending editing, and a non-editable text view refuses to become first
    // responder.
    EXPECT_TRUE(name->becomeFirstResponder());
    EXPECT_TRUE(message->becomeFirstResponder());
    EXPECT_FALSE(name->isEditing());
    EXPECT_TRUE(message->returnKey());
    EXPECT_EQ(message->text(), "\n");
    message->setEditable(false);
    message->resignFirstResponder();
    EXPECT_FALSE(message->becomeFirstResponder());
}

} // namespace
