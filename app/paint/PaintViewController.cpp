/*
 * Runs the paint palette's buttons against the scene, which owns the picker, swatch and brush-size
 * panels. Bucket presses either select a bucket or count taps, and the second-tap handlers open or
 * close the picker or the swatches through the scene. selectButton keeps the selection, the button
 * images and the scene's eraser state in step. Each bucket stores the picker's crosshair and
 * gradient points and hands them back when the picker reopens. The button handlers dereference
 * parent_ unchecked, so setParent must have run first.
 */
#include "paint/PaintViewController.h"

#include "paint/ColorPickerViewController.h"
#include "scene/HelloWorld.h"

#include "launch/grafonaAppDelegate.h"

#include "foundation/DeviceProfile.h"
#include "ui/ImageNamed.h"

namespace {

// The start-up colours: buckets 1 and 2 blue (86/255 and 211/255 in single precision), 3 red.
const Color kStartBlue{0, static_cast<double>(86.0f / 255.0f), static_cast<double>(211.0f / 255.0f), 1};
constexpr Color kStartRed{0.973333, 0.113619, 0.113619, 1};
constexpr double kTabletImageScale = 0.75;

bool isTablet() { return DeviceProfile::current().idiom == UserInterfaceIdiom::Pad; }

LMRef<Image> paletteImage(const char* name)
{
    LMRef<Image> image = imageNamed(name);
    // Only the tablet shrinks palette images, to three quarters of their size; a missing image
    // passes through as null.
    if (!image || !isTablet())
        return image;
    const Size size = image->size();
    return grafonaAppDelegate::imageWithImage(*image, {size.width * kTabletImageScale, size.height * kTabletImageScale});
}

} // namespace

LMRef<PaintViewController> PaintViewController::controller()
{
    return lmInit(new PaintViewController,
                  [](PaintViewController& controller) { return controller.initWithLayoutName("PaintMode"); });
}

void PaintViewController::registerBindings(LayoutBindings& bindings)
{
    // Buckets bind as button1..button3 with their patches as button1view..button3view; bucket
    // number minus one indexes buckets_.
    for (int number = 1; number <= 3; ++number) {
        const std::string name = "button" + std::to_string(number);
        bindings.outlet(name, bucket(number).button);
        bindings.outlet(name + "view", bucket(number).patch);
    }
    bindings.outlet("button4", button4_);
    bindings.outlet("button5", button5_);
    bindings.action("button1Pressed", [this](View*) { button1Pressed(); });
    bindings.action("button2Pressed", [this](View*) { button2Pressed(); });
    bindings.action("button3Pressed", [this](View*) { button3Pressed(); });
    bindings.action("button4Pressed", [this](View*) { button4Pressed(); });
    bindings.action("button5Pressed", [this](View*) { button5Pressed(); });
}

void PaintViewController::setParent(HelloWorld* parent)
{
    // Loading the view fills the outlets, so the patches exist to be coloured below.
    view();  // the patches come from the layout
    const struct { Point crosshair, gradient; Color colour; } start[] = {
        {{94, 201}, {82, 146}, kStartBlue},
        {{233, 219}, {82, 146}, kStartBlue},
        {{11, 200}, {23, 141}, kStartRed},
    };
    for (int number = 1; number <= 3; ++number) {
        Bucket& b = bucket(number);
        b.crosshair = start[index(number)].crosshair;
        b.gradient = start[index(number)].gradient;
        if (b.patch)
            b.patch->setBackgroundColor(start[index(number)].colour);
    }
    // Selected before the scene is known, so the scene hears nothing of it.
    selectButton(1);
    colorPickerViewHidden_ = true;
    brushSizeViewVisible_ = false;
    parent_ = parent;
    if (Button* first = bucketButton(1))
        first->setImage(imageNamed("paint_bucket_icon_open.png").get(), kControlStateNormal);
    View* patch2 = bucketView(2);
    // Only on the tablet, bucket 2's patch moves right 3 points and shrinks to 75% width and 85%
    // height, so a 40×40 patch becomes 30×34.
    if (isTablet() && patch2) {
        const Rect frame = patch2->frame();
        patch2->setFrame(RectMake(frame.origin.x + 3, frame.origin.y, frame.size.width * 0.75, frame.size.height * 0.85));
    }
}

// --- Buckets ---------------------------------------------------------------------------------------

void PaintViewController::bucketPressed(int number)
{
    parent_->playSelectSound();
    parent_->hideHelpPaint();
    parent_->colorPickerViewController()->setParent(this);
    Bucket& b = bucket(number);
    // A press on the already selected bucket is its second tap: the count is forced to 2, so
    // bucketDoubleTap opens a closed picker or closes an open one.
    if (selectedButton_ == number) {
        b.tapCount = 2;
        bucketDoubleTap(number);
        return;
    }
    selectButton(number);
    if (pickerShowing()) {
        // The picker is open for another bucket: close it, then reopen it for this one.
        colorPickerViewHidden_ = true;
        // With the flag forced to hidden, this call only clears the tap count. closePalette then
        // presses the same bucket again, which now counts as a second tap and opens the picker at
        // this bucket's points.
        bucketDoubleTap(number);
        closePalette();
    } else {
        b.tapCount += 1;
    }
}

void PaintViewController::bucketDoubleTap(int number)
{
    Bucket& b = bucket(number);
    // The count is read and cleared together, so each count opens or closes at most once.
    const int taps = b.tapCount;
    b.tapCount = 0;
    // When opening the picker, only bucket 1's patch first takes the picker's current colour.
    if (taps == 2 && colorPickerViewHidden_) {
        colorPickerViewHidden_ = false;
        ColorPickerViewController* picker = parent_->colorPickerViewController();
        picker->setCurrentButtonView(b.patch.get());
        if (number == 1 && b.patch)
            b.patch->setBackgroundColor(picker->getSelectedColor());
        parent_->showColorPickerViewWithCrossHair(b.crosshair, b.gradient);
    } else if (taps != 0 && !colorPickerViewHidden_) {
        colorPickerViewHidden_ = true;
        parent_->hideColorPickerView();
    }
}

void PaintViewController::button2Pressed()
{
    parent_->hideHelpPaint();
    parent_->playSelectSound();
    parent_->colorPickerViewController()->setParent(this);
    selectButton(2);
    // Every press of bucket 2 counts as a second tap, so each press toggles the swatch panel.
    bucket(2).tapCount = 2;
    button2DoubleTap();
}

void PaintViewController::button2DoubleTap()
{
    // An open swatch panel closes together with the picker, and the tap count is left as it is.
    if (swatchesShowing()) {
        parent_->hideChooseColorView();
        parent_->hideColorPickerView();
        return;
    }
    Bucket& b = bucket(2);
    const int taps = b.tapCount;
    b.tapCount = 0;
    if (taps == 2 && colorPickerViewHidden_) {
        parent_->colorPickerViewController()->setCurrentButtonView(b.patch.get());
        parent_->showChooseColorView();
    } else if (taps == 2) {
        colorPickerViewHidden_ = true;
        parent_->hideChooseColorView();
        parent_->hideColorPickerView();
    } else if (taps != 0 && !colorPickerViewHidden_) {
        parent_->hideColorPickerView();
    }
}

void PaintViewController::closePalette()
{
    // Replays a press on the selected bucket; the eraser, or any other value, does nothing.
    switch (selectedButton_) {
    case 1: button1Pressed(); break;
    case 2: button2Pressed(); break;
    case 3: button3Pressed(); break;
    default: break;
    }
}

bool PaintViewController::pickerShowing() const { return !parent_->colorPickerViewHidden(); }

bool PaintViewController::swatchesShowing() const { return !parent_->chooseColorViewHidden(); }

// --- Brush size and eraser ---------------------------------------------------------------------------

void PaintViewController::button4Pressed()
{
    parent_->hideHelpPaint();
    parent_->playSelectSound();
    // The scene's hidden flag is read before toggling, so true here means the panel was hidden and
    // is now shown.
    brushSizeViewVisible_ = parent_->brushSizeViewHidden();
    if (brushSizeViewVisible_)
        parent_->showBrushSizeView();
    else
        parent_->hideBrushSizeView();
}

void PaintViewController::button5Pressed()
{
    // Skipping selectButton on a repeat press keeps eraserFinished from being called.
    if (selectedButton_ != kEraser)
        selectButton(kEraser);
    parent_->hideColorPickerView();
    parent_->hideChooseColorView();
    parent_->setEraserEnabled();
    parent_->playSelectSound();
}

void PaintViewController::selectButton(int button)
{
    // Leaving the eraser tells the scene first; at start-up parent_ is null, so the scene hears
    // nothing.
    if (selectedButton_ == kEraser && parent_)
        parent_->eraserFinished();
    const bool bucketChosen = button >= 1 && button <= 3;
    // On the phone, images change only for a bucket or the eraser; on the tablet, any value
    // refreshes them.
    if (isTablet() || bucketChosen || button == kEraser)
        setButtonImages(button == kEraser);
    if (bucketChosen) {
        selectedButton_ = button;
        if (parent_)
            parent_->setEraserDisabled();
    } else if (button == kEraser) {
        selectedButton_ = kEraser;
        if (parent_)
            parent_->setEraserNotUsed();
    }
}

void PaintViewController::setButtonImages(bool eraserOpen)
{
    LMRef<Image> bucketImage = paletteImage("paint_bucket_icon_open.png");
    // All three buckets get the same open-bucket image, whichever bucket is selected.
    for (const Bucket& b : buckets_) {
        if (b.button)
            b.button->setImage(bucketImage.get(), kControlStateNormal);
    }
    if (button5_)
        button5_->setImage(paletteImage(eraserOpen ? "eraser_icon_open.png" : "eraser_icon.png").get(),
                           kControlStateNormal);
    if (button4_ && isTablet())
        button4_->setImage(paletteImage("gf1_btn_brushsize.png").get(), kControlStateNormal);
}

// --- Colours ---------------------------------------------------------------------------------------

Color PaintViewController::getColor() const
{
    // Any selection other than 1 or 2 reads bucket 3, so with the eraser (5) selected the colour
    // is bucket 3's.
    const int shown = selectedButton_ == 1 || selectedButton_ == 2 ? selectedButton_ : 3;
    View* patch = bucketView(shown);
    return patch ? patch->backgroundColor() : Color{};
}

void PaintViewController::setColorWithR(float red, float green, float blue)
{
    if (View* patch = bucketView(2))
        patch->setBackgroundColor({red / 255.0f, green / 255.0f, blue / 255.0f, 1});
}

void PaintViewController::setCrosshairPosition(Point point)
{
    // Only 1..3 or 5 are ever stored in selectedButton_, so this index stays in range for bucket's
    // checked lookup.
    if (selectedButton_ != kEraser)
        bucket(selectedButton_).crosshair = point;
}

void PaintViewController::setGradientPosition(Point point)
{
    if (selectedButton_ != kEraser)
        bucket(selectedButton_).gradient = point;
}
