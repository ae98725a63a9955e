/*
 * Turns one JSON attribute from a layout description into a setter call on a view. Small readers
 * check a JSON value's type and shape, then fill an out value or write a message to `error`, and
 * fixed tables map strings to enum values. kAttributes pairs each key with a function that uses
 * `on<T>` to check the view's class before reading and setting. applyLayoutAttribute scans that
 * table, so one key can have rows for several classes. controlEventNamed reuses the same name
 * lookup for control events.
 */
#include "LayoutAttributes.h"

#include "ActivityIndicator.h"
#include "Button.h"
#include "ImageNamed.h"
#include "ImageView.h"
#include "Label.h"
#include "PageControl.h"
#include "ScrollView.h"
#include "Slider.h"
#include "Switch.h"
#include "TextField.h"
#include "TextView.h"

#include <array>
#include <utility>

using json = nlohmann::json;

namespace {

// --- Values ----------------------------------------------------------------------------------------

bool readNumber(const json& value, double& number, std::string& error)
{
    // Integers and floats both pass, so 3 becomes 3.0. The readers here share one pattern: on a
    // wrong type they return false with the offending JSON in the message and leave the out value
    // untouched.
    if (!value.is_number()) {
        error = "expects a number, got " + value.dump();
        return false;
    }
    number = value.get<double>();
    return true;
}

bool readInteger(const json& value, int64_t& number, std::string& error)
{
    // Only the JSON integer type is accepted, so a float such as 2.0 fails even though it is
    // whole.
    if (!value.is_number_integer()) {
        error = "expects an integer, got " + value.dump();
        return false;
    }
    number = value.get<int64_t>();
    return true;
}

bool readBool(const json& value, bool& flag, std::string& error)
{
    if (!value.is_boolean()) {
        error = "expects true or false, got " + value.dump();
        return false;
    }
    flag = value.get<bool>();
    return true;
}

bool readString(const json& value, std::string& text, std::string& error)
{
    if (!value.is_string()) {
        error = "expects a string, got " + value.dump();
        return false;
    }
    text = value.get<std::string>();
    return true;
}

// An array of exactly `count` numbers.
template <size_t N>
bool readNumbers(const json& value, std::array<double, N>& numbers, std::string& error)
{
    // The length must match exactly. For N = 4, both [0, 0, 10] and [0, 0, 10, 20, 30] fail. A
    // non-number element fails through readNumber, which writes its own message, and elements
    // before it have already been stored in `numbers`.
    if (!value.is_array() || value.size() != N) {
        error = "expects " + std::to_string(N) + " numbers, got " + value.dump();
        return false;
    }
    for (size_t i = 0; i < N; ++i) {
        if (!readNumber(value[i], numbers[i], error))
            return false;
    }
    return true;
}

bool readRect(const json& value, Rect& rect, std::string& error)
{
    std::array<double, 4> n{};
    if (!readNumbers(value, n, error))
        return false;
    // The four numbers go to RectMake in array order.
    rect = RectMake(n[0], n[1], n[2], n[3]);
    return true;
}

bool readPoint(const json& value, Point& point, std::string& error)
{
    std::array<double, 2> n{};
    if (!readNumbers(value, n, error))
        return false;
    point = {n[0], n[1]};
    return true;
}

bool readSize(const json& value, Size& size, std::string& error)
{
    std::array<double, 2> n{};
    if (!readNumbers(value, n, error))
        return false;
    size = {n[0], n[1]};
    return true;
}

// [r, g, b] or [r, g, b, a] from 0 to 1, or "clear", "black", "white".
bool readColor(const json& value, Color& color, std::string& error)
{
    // Named colours are matched first. Any other string falls through and fails the array check
    // below.
    if (value == "clear" || value == "black" || value == "white") {
        color = value == "clear" ? Color::clear() : value == "black" ? Color::black() : Color::white();
        return true;
    }
    // Alpha defaults to 1, so [1, 0, 0] reads as [1, 0, 0, 1]. The loop runs only for a 3- or
    // 4-element array, and the numbers go to ColorMake as written.
    std::array<double, 4> n{0, 0, 0, 1};
    const bool sized = value.is_array() && (value.size() == 3 || value.size() == 4);
    for (size_t i = 0; sized && i < value.size(); ++i) {
        if (!readNumber(value[i], n[i], error))
            return false;
    }
    if (!sized) {
        error = "expects a colour ([r, g, b], [r, g, b, a] or clear, black, white), got " + value.dump();
        return false;
    }
    color = ColorMake(n[0], n[1], n[2], n[3]);
    return true;
}

bool readImage(const json& value, const Bundle& bundle, LMRef<Image>& image, std::string& error)
{
    std::string name;
    if (!readString(value, name, error))
        return false;
    // The name is looked up in the bundle given to applyLayoutAttribute. When no image is found,
    // `image` stays null and the function reports failure.
    image = imageNamed(name, bundle);
    if (!image)
        error = "image \"" + name + "\" not found";
    return static_cast<bool>(image);
}

bool readFont(const json& value, LMRef<Font>& font, std::string& error)
{
    std::string name;
    double size = 0;
    // Both keys are required and extra keys are ignored, for example {"name": n, "size": 14}.
    if (!value.is_object() || !value.contains("name") || !value.contains("size")) {
        error = "expects a font {\"name\": ..., \"size\": ...}, got " + value.dump();
        return false;
    }
    if (!readString(value["name"], name, error) || !readNumber(value["size"], size, error))
        return false;
    font = Font::fontWithName(name, size);
    // The size is echoed as it was written in the JSON, not as the converted double.
    if (!font)
        error = "no font \"" + name + "\" of size " + value["size"].dump();
    return static_cast<bool>(font);
}

// A name from a fixed list, mapped to its value.
template <class T, size_t N>
bool readNamed(const json& value, const std::array<std::pair<const char*, T>, N>& names, T& result,
               std::string& error)
{
    // Entries are scanned in table order and the first exact match wins. The comparison is JSON
    // equality, so only a string equal to a name matches, and a number or an object always reaches
    // the error.
    for (const auto& [name, named] : names) {
        if (value == name) {
            result = named;
            return true;
        }
    }
    error = "unknown value " + value.dump();
    return false;
}

// The first string of each pair is the spelling a layout file uses, and readNamed searches these
// pairs in order.
constexpr std::array<std::pair<const char*, TextAlignment>, 3> kAlignments{{
    {"left", kTextAlignmentLeft}, {"center", kTextAlignmentCenter}, {"right", kTextAlignmentRight}}};

constexpr std::array<std::pair<const char*, LineBreakMode>, 6> kLineBreakModes{{
    {"wordWrap", kLineBreakByWordWrapping}, {"charWrap", kLineBreakByCharWrapping}, {"clip", kLineBreakByClipping},
    {"truncateHead", kLineBreakByTruncatingHead}, {"truncateTail", kLineBreakByTruncatingTail},
    {"truncateMiddle", kLineBreakByTruncatingMiddle}}};

constexpr std::array<std::pair<const char*, ViewContentMode>, 13> kContentModes{{
    {"scaleToFill", ViewContentMode::ScaleToFill}, {"scaleAspectFit", ViewContentMode::ScaleAspectFit},
    {"scaleAspectFill", ViewContentMode::ScaleAspectFill}, {"redraw", ViewContentMode::Redraw},
    {"center", ViewContentMode::Center}, {"top", ViewContentMode::Top}, {"bottom", ViewContentMode::Bottom},
    {"left", ViewContentMode::Left}, {"right", ViewContentMode::Right}, {"topLeft", ViewContentMode::TopLeft},
    {"topRight", ViewContentMode::TopRight}, {"bottomLeft", ViewContentMode::BottomLeft},
    {"bottomRight", ViewContentMode::BottomRight}}};

constexpr std::array<std::pair<const char*, ControlState>, 4> kStates{{
    {"normal", kControlStateNormal}, {"highlighted", kControlStateHighlighted},
    {"disabled", kControlStateDisabled}, {"selected", kControlStateSelected}}};

constexpr std::array<std::pair<const char*, ActivityIndicatorStyle>, 3> kIndicatorStyles{{
    {"whiteLarge", ActivityIndicatorStyle::WhiteLarge}, {"white", ActivityIndicatorStyle::White},
    {"gray", ActivityIndicatorStyle::Gray}}};

constexpr std::array<std::pair<const char*, TextBorderStyle>, 4> kBorderStyles{{
    {"none", TextBorderStyle::None}, {"line", TextBorderStyle::Line}, {"bezel", TextBorderStyle::Bezel},
    {"roundedRect", TextBorderStyle::RoundedRect}}};

// Events are kept as uint64_t so that a name maps directly to the mask LayoutBuilder passes to
// Control::addAction.
constexpr std::array<std::pair<const char*, uint64_t>, 14> kEvents{{
    {"touchDown", kControlEventTouchDown}, {"touchDownRepeat", kControlEventTouchDownRepeat},
    {"touchDragInside", kControlEventTouchDragInside}, {"touchDragOutside", kControlEventTouchDragOutside},
    {"touchDragEnter", kControlEventTouchDragEnter}, {"touchDragExit", kControlEventTouchDragExit},
    {"touchUpInside", kControlEventTouchUpInside}, {"touchUpOutside", kControlEventTouchUpOutside},
    {"touchCancel", kControlEventTouchCancel}, {"valueChanged", kControlEventValueChanged},
    {"editingDidBegin", kControlEventEditingDidBegin}, {"editingChanged", kControlEventEditingChanged},
    {"editingDidEnd", kControlEventEditingDidEnd}, {"editingDidEndOnExit", kControlEventEditingDidEndOnExit}}};

// Per-state values: {"normal": v, "selected": v, ...}.
template <class Read>
bool readPerState(const json& value, std::string& error, Read read)
{
    // Each key is a state name, and `read` both parses its value and applies it. Keys are visited
    // in the object's iteration order, which is sorted by key for nlohmann::json, so {"normal": a,
    // "disabled": b} handles disabled first. A bad entry stops the loop after the earlier states
    // have already been set.
    if (!value.is_object()) {
        error = "expects an object of states (normal, highlighted, disabled, selected), got " + value.dump();
        return false;
    }
    for (const auto& [name, stateValue] : value.items()) {
        ControlState state = kControlStateNormal;
        // The key is wrapped in a json string so readNamed can compare it. An unknown state name
        // fails before `read` runs.
        if (!readNamed(json(name), kStates, state, error) || !read(stateValue, state))
            return false;
    }
    return true;
}

// --- The table -------------------------------------------------------------------------------------

enum class Applied { Yes, NotThisClass, Failed };

struct Context {
    // Context holds only references, so it must not outlive the value, bundle and error string
    // passed to applyLayoutAttribute.
    const json& value;
    const Bundle& bundle;
    std::string& error;
};

using Apply = Applied (*)(View& view, Context& c);

// Runs `apply` when the view is a T.
template <class T, class F>
Applied on(View& view, F&& apply)
{
    // NotThisClass lets the caller try the next row with the same key. Failed means the class
    // matched but the value was rejected, and the reader has already set `error`.
    T* typed = dynamic_cast<T*>(&view);
    if (!typed)
        return Applied::NotThisClass;
    return apply(*typed) ? Applied::Yes : Applied::Failed;
}

// An attribute that reads one value with `read` and hands it to a setter of T.
#define LAYOUT_ATTRIBUTE(T, ValueType, read, call)                                     \
    [](View& view, Context& c) {                                                       \
        return on<T>(view, [&](T& target) {                                            \
            ValueType v{};                                                             \
            if (!read(c.value, v, c.error))                                            \
                return false;                                                          \
            target.call;                                                               \
            return true;                                                               \
        });                                                                            \
    }

bool readAlignment(const json& value, TextAlignment& alignment, std::string& error)
{
    // These wrappers give the named tables the (value, out, error) signature that LAYOUT_ATTRIBUTE
    // expects for its `read` argument.
    return readNamed(value, kAlignments, alignment, error);
}
bool readLineBreakMode(const json& value, LineBreakMode& mode, std::string& error)
{
    return readNamed(value, kLineBreakModes, mode, error);
}
bool readContentMode(const json& value, ViewContentMode& mode, std::string& error)
{
    return readNamed(value, kContentModes, mode, error);
}
bool readIndicatorStyle(const json& value, ActivityIndicatorStyle& style, std::string& error)
{
    return readNamed(value, kIndicatorStyles, style, error);
}
bool readBorderStyle(const json& value, TextBorderStyle& style, std::string& error)
{
    return readNamed(value, kBorderStyles, style, error);
}
bool readTransform(const json& value, AffineTransform& transform, std::string& error)
{
    // The six numbers go to AffineTransformMake in array order.
    std::array<double, 6> n{};
    if (!readNumbers(value, n, error))
        return false;
    transform = AffineTransformMake(n[0], n[1], n[2], n[3], n[4], n[5]);
    return true;
}

Applied buttonImages(View& view, Context& c, bool background)
{
    // This is shared by "images" and "backgroundImages", with `background` choosing the setter.
    // States not listed in the object keep their current images.
    return on<Button>(view, [&](Button& button) {
        return readPerState(c.value, c.error, [&](const json& v, ControlState state) {
            LMRef<Image> image;
            if (!readImage(v, c.bundle, image, c.error))
                return false;
            background ? button.setBackgroundImage(image.get(), state) : button.setImage(image.get(), state);
            return true;
        });
    });
}

struct Attribute {
    // One table row pairs an attribute key with the function that applies it.
    const char* key;
    Apply apply;
};

// applyLayoutAttribute tries rows that share a key in order, and the first whose class matches the
// view decides. For "text" on a Label, the first row applies. On a text input the Label row
// returns NotThisClass and the TextInputView row applies.
const Attribute kAttributes[] = {
    // Every view.
    {"frame", LAYOUT_ATTRIBUTE(View, Rect, readRect, setFrame(v))},
    {"center", LAYOUT_ATTRIBUTE(View, Point, readPoint, setCenter(v))},
    {"transform", LAYOUT_ATTRIBUTE(View, AffineTransform, readTransform, setTransform(v))},
    {"tag", LAYOUT_ATTRIBUTE(View, int64_t, readInteger, setTag(v))},
    {"hidden", LAYOUT_ATTRIBUTE(View, bool, readBool, setHidden(v))},
    {"alpha", LAYOUT_ATTRIBUTE(View, double, readNumber, setAlpha(v))},
    {"background", LAYOUT_ATTRIBUTE(View, Color, readColor, setBackgroundColor(v))},
    {"opaque", LAYOUT_ATTRIBUTE(View, bool, readBool, setOpaque(v))},
    {"clipsToBounds", LAYOUT_ATTRIBUTE(View, bool, readBool, setClipsToBounds(v))},
    {"userInteraction", LAYOUT_ATTRIBUTE(View, bool, readBool, setUserInteractionEnabled(v))},
    {"multipleTouch", LAYOUT_ATTRIBUTE(View, bool, readBool, setMultipleTouchEnabled(v))},
    {"contentMode", LAYOUT_ATTRIBUTE(View, ViewContentMode, readContentMode, setContentMode(v))},
    // Image views.
    {"image", LAYOUT_ATTRIBUTE(ImageView, LMRef<Image>, [&c](const json& j, LMRef<Image>& i, std::string& e) {
         // The read step is a lambda rather than a plain reader because it needs c.bundle. `c` is
         // in scope because the macro expands inside the function that takes Context& c.
         return readImage(j, c.bundle, i, e);
     }, setImage(v.get()))},
    // Labels and text inputs.
    {"text", LAYOUT_ATTRIBUTE(Label, std::string, readString, setText(v))},
    {"text", LAYOUT_ATTRIBUTE(TextInputView, std::string, readString, setText(v))},
    {"font", LAYOUT_ATTRIBUTE(Label, LMRef<Font>, readFont, setFont(v.get()))},
    {"font", LAYOUT_ATTRIBUTE(TextInputView, LMRef<Font>, readFont, setFont(v.get()))},
    {"textColor", LAYOUT_ATTRIBUTE(Label, Color, readColor, setTextColor(v))},
    {"textColor", LAYOUT_ATTRIBUTE(TextInputView, Color, readColor, setTextColor(v))},
    {"alignment", LAYOUT_ATTRIBUTE(Label, TextAlignment, readAlignment, setTextAlignment(v))},
    {"alignment", LAYOUT_ATTRIBUTE(TextInputView, TextAlignment, readAlignment, setTextAlignment(v))},
    {"lines", LAYOUT_ATTRIBUTE(Label, int64_t, readInteger, setNumberOfLines(v))},
    {"lineBreak", LAYOUT_ATTRIBUTE(Label, LineBreakMode, readLineBreakMode, setLineBreakMode(v))},
    {"adjustsFontSizeToFitWidth", LAYOUT_ATTRIBUTE(Label, bool, readBool, setAdjustsFontSizeToFitWidth(v))},
    {"placeholder", LAYOUT_ATTRIBUTE(TextField, std::string, readString, setPlaceholder(v))},
    {"borderStyle", LAYOUT_ATTRIBUTE(TextField, TextBorderStyle, readBorderStyle, setBorderStyle(v))},
    {"secure", LAYOUT_ATTRIBUTE(TextInputView, bool, readBool, setSecureTextEntry(v))},
    {"editable", LAYOUT_ATTRIBUTE(TextView, bool, readBool, setEditable(v))},
    // Controls.
    {"enabled", LAYOUT_ATTRIBUTE(Control, bool, readBool, setEnabled(v))},
    {"selected", LAYOUT_ATTRIBUTE(Control, bool, readBool, setSelected(v))},
    {"images", [](View& view, Context& c) { return buttonImages(view, c, false); }},
    {"backgroundImages", [](View& view, Context& c) { return buttonImages(view, c, true); }},
    {"titles", [](View& view, Context& c) {
         // This uses the same per-state pattern as buttonImages, with one string title per state.
         return on<Button>(view, [&](Button& button) {
             return readPerState(c.value, c.error, [&](const json& v, ControlState state) {
                 std::string title;
                 if (!readString(v, title, c.error))
                     return false;
                 button.setTitle(title, state);
                 return true;
             });
         });
     }},
    {"titleColors", [](View& view, Context& c) {
         return on<Button>(view, [&](Button& button) {
             return readPerState(c.value, c.error, [&](const json& v, ControlState state) {
                 Color color;
                 if (!readColor(v, color, c.error))
                     return false;
                 button.setTitleColor(color, state);
                 return true;
             });
         });
     }},
    {"min", LAYOUT_ATTRIBUTE(Slider, double, readNumber, setMinimumValue(static_cast<float>(v)))},
    {"max", LAYOUT_ATTRIBUTE(Slider, double, readNumber, setMaximumValue(static_cast<float>(v)))},
    {"value", LAYOUT_ATTRIBUTE(Slider, double, readNumber, setValue(static_cast<float>(v)))},
    {"continuous", LAYOUT_ATTRIBUTE(Slider, bool, readBool, setContinuous(v))},
    {"on", LAYOUT_ATTRIBUTE(Switch, bool, readBool, setOn(v))},
    {"pages", LAYOUT_ATTRIBUTE(PageControl, int64_t, readInteger, setNumberOfPages(v))},
    {"currentPage", LAYOUT_ATTRIBUTE(PageControl, int64_t, readInteger, setCurrentPage(v))},
    // Activity indicators.
    {"style", LAYOUT_ATTRIBUTE(ActivityIndicator, ActivityIndicatorStyle, readIndicatorStyle, setStyle(v))},
    {"hidesWhenStopped", LAYOUT_ATTRIBUTE(ActivityIndicator, bool, readBool, setHidesWhenStopped(v))},
    {"animating", [](View& view, Context& c) {
         // No setter exists for this, so true calls startAnimating and false calls stopAnimating.
         return on<ActivityIndicator>(view, [&](ActivityIndicator& indicator) {
             bool animating = false;
             if (!readBool(c.value, animating, c.error))
                 return false;
             animating ? indicator.startAnimating() : indicator.stopAnimating();
             return true;
         });
     }},
    // Scroll views.
    {"contentSize", LAYOUT_ATTRIBUTE(ScrollView, Size, readSize, setContentSize(v))},
    {"contentOffset", LAYOUT_ATTRIBUTE(ScrollView, Point, readPoint, setContentOffset(v))},
    {"minZoom", LAYOUT_ATTRIBUTE(ScrollView, double, readNumber, setMinimumZoomScale(v))},
    {"maxZoom", LAYOUT_ATTRIBUTE(ScrollView, double, readNumber, setMaximumZoomScale(v))},
    {"paging", LAYOUT_ATTRIBUTE(ScrollView, bool, readBool, setPagingEnabled(v))},
    {"bounces", LAYOUT_ATTRIBUTE(ScrollView, bool, readBool, setBounces(v))},
    {"scrollEnabled", LAYOUT_ATTRIBUTE(ScrollView, bool, readBool, setScrollEnabled(v))},
    {"delaysContentTouches", LAYOUT_ATTRIBUTE(ScrollView, bool, readBool, setDelaysContentTouches(v))},
};

#undef LAYOUT_ATTRIBUTE

} // namespace

bool applyLayoutAttribute(View& view, const std::string& key, const json& value, const Bundle& bundle,
                          std::string& error)
{
    // Every row is checked, not only the first with this key. `known` records that the key exists
    // at all, so the final message can tell an unknown key from one whose rows all reject the
    // class. For example, "on" on a Label reaches only the Switch row, gets NotThisClass, and ends
    // with "does not apply to this class".
    Context context{value, bundle, error};
    bool known = false;
    for (const Attribute& attribute : kAttributes) {
        if (key != attribute.key)
            continue;
        known = true;
        const Applied applied = attribute.apply(view, context);
        // Yes returns true and Failed returns false with the reader's message. Only NotThisClass
        // moves on to the next row.
        if (applied != Applied::NotThisClass)
            return applied == Applied::Yes;
    }
    error = known ? "does not apply to this class" : "unknown attribute";
    return false;
}

bool controlEventNamed(const std::string& name, uint64_t& event)
{
    // The reason readNamed writes is discarded, so callers learn only that the name is unknown.
    std::string unused;
    return readNamed(json(name), kEvents, event, unused);
}
