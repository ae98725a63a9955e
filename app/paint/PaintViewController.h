#pragma once
// The paint palette: three paint buckets, the brush-size button and the eraser. Exactly one
// bucket or the eraser is selected; the stroke code paints with the selected bucket's colour. A
// second tap on bucket 1 or 3 opens the colour picker for it (a third closes it), and every press
// of bucket 2 toggles the swatch panel. Each bucket keeps the picker's last crosshair and
// brightness-marker positions so the picker reopens where that bucket left it.
//
// Made from the layout "PaintMode"; the scene is not retained (it owns the palette).

#include "ui/Button.h"
#include "ui/ViewController.h"

#include <array>

class HelloWorld;

class PaintViewController : public ViewController {
public:
    static LMRef<PaintViewController> controller();

    // Sets the buckets' start-up colours and positions and selects bucket 1; once, at start-up.
    void setParent(HelloWorld* parent);
    HelloWorld* parent() const { return parent_; }

    // --- Buttons ----------------------------------------------------------------------------------
    void button1Pressed() { bucketPressed(1); }
    void button2Pressed();
    void button3Pressed() { bucketPressed(3); }
    // Second-tap actions: open or close the picker (buckets 1 and 3) or the swatches (bucket 2).
    void button1DoubleTap() { bucketDoubleTap(1); }
    void button2DoubleTap();
    void button3DoubleTap() { bucketDoubleTap(3); }
    // Brush size: toggles the brush-size panel.
    void button4Pressed();
    // Eraser.
    void button5Pressed();
    // 1, 2, 3 (a bucket) or 5 (the eraser); other values change only the tablet's images.
    void selectButton(int button);
    // Presses the selected bucket again (which closes or moves the picker); nothing for the eraser.
    void closePalette();

    // --- Colours ----------------------------------------------------------------------------------
    // The selected bucket's colour (bucket 3's while the eraser is selected).
    Color getColor() const;
    // Bucket 2's colour from components 0..255.
    void setColorWithR(float red, float green, float blue);
    // The picker's touch points for the selected bucket; ignored while the eraser is selected.
    void setCrosshairPosition(Point point);
    void setGradientPosition(Point point);

    // --- State ------------------------------------------------------------------------------------
    int selectedButton() const { return selectedButton_; }
    bool colorPickerViewHidden() const { return colorPickerViewHidden_; }
    // The scene hid the picker (the eraser, undo, a mode change): the next second tap opens it.
    void colorPickerWasHidden() { colorPickerViewHidden_ = true; }
    // The scene's brush-size-hidden flag as the brush-size button last read it.
    bool brushSizeViewVisible() const { return brushSizeViewVisible_; }
    // Of bucket 1..3.
    int tapCount(int bucket) const { return buckets_.at(index(bucket)).tapCount; }
    Point crosshairPosition(int bucket) const { return buckets_.at(index(bucket)).crosshair; }
    Point gradientPosition(int bucket) const { return buckets_.at(index(bucket)).gradient; }
    Button* bucketButton(int bucket) const { return buckets_.at(index(bucket)).button.get(); }
    View* bucketView(int bucket) const { return buckets_.at(index(bucket)).patch.get(); }
    Button* button4() const { return button4_.get(); }
    Button* button5() const { return button5_.get(); }

    void registerBindings(LayoutBindings& bindings) override;

    static constexpr int kEraser = 5;

protected:
    PaintViewController() = default;

private:
    struct Bucket {
        LMRef<Button> button;
        LMRef<View> patch;  // its background colour is the bucket's colour
        int tapCount = 0;
        Point crosshair;
        Point gradient;
    };

    static size_t index(int bucket) { return static_cast<size_t>(bucket - 1); }
    Bucket& bucket(int number) { return buckets_.at(index(number)); }
    // Buckets 1 and 3: select, or count the tap toward the second-tap action.
    void bucketPressed(int number);
    void bucketDoubleTap(int number);
    // Bucket, eraser and brush-size images; scaled to 0.75 on the tablet.
    void setButtonImages(bool eraserOpen);
    // Whether the scene shows the colour picker or the swatch panel now.
    bool pickerShowing() const;
    bool swatchesShowing() const;

    HelloWorld* parent_ = nullptr;
    std::array<Bucket, 3> buckets_;
    LMRef<Button> button4_, button5_;
    int selectedButton_ = 1;
    bool colorPickerViewHidden_ = true;
    bool brushSizeViewVisible_ = false;
};
