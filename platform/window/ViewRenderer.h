#pragma once
// Draws a window's view tree with OpenGL ES 1.1 textured quads: backgrounds, images, text,
// the controls' own parts, the GL view's frame where the tree holds it, clips and transforms,
// and on top the question waiting for an answer. A frame is first built as a drawing list; it is
// drawn only when it differs from the last one, so an unchanged screen costs no GL work.
// Uses the caller's current context for every texture it makes.

#include "GLTexture.h"
#include "QuadBatch.h"
#include "QuestionPanel.h"
#include "ViewTextures.h"
#include "ui/NavigationController.h"

#include <optional>
#include <string>
#include <vector>

class TextInputView;
class View;
class Window;

class ViewRenderer {
public:
    struct Target {
        Size canvasSize;
        double pixelsPerPoint = 1;
    };

    // Builds the frame's list: `window`'s tree (null: only the GL frame over the whole canvas)
    // with `layerFrame` (rows bottom first) in its GL views. `time` (seconds) turns spinners.
    // Answers whether the list differs from the last one built.
    bool build(Window* window, const GLTexture& layerFrame, double time, const Target& target);
    // Whether the last build differs from the one before only in the layer frame's pixels.
    bool onlyLayerFrameChanged() const { return onlyLayerFrameChanged_; }
    // Whether the last built list shows something that moves by itself (a view animation, a
    // spinner): such a tree is built again every tick even when nothing changed.
    bool animates() const { return animates_; }
    // The canvas box that shows `texels` (frame pixels, rows counted from the top) of a layer
    // frame of `frameSize` pixels, wherever the last build placed it; empty when nowhere.
    Rect layerFrameArea(const Rect& texels, Size frameSize) const;
    // Where the last build shows the layer frame pixel for pixel: frame pixel (x, y), rows
    // counted from the top, covers the `factor` x `factor` window pixels from (x0 + x * factor,
    // y0 + y * factor); `box` is the part of the window that shows `texels` there.
    struct FrameAsIs {
        int x0 = 0, y0 = 0, factor = 1;
        QuadBatch::PixelBox box;
    };
    // Answers it only when the frame's opaque pixels in `texels` would come out of drawing
    // unchanged: one GL view, not faded, moved (and magnified) by whole pixels only, without
    // smoothing, and nothing drawn over that part of it.
    std::optional<FrameAsIs> layerFrameShownAsIs(const Rect& texels, Size frameSize) const;
    // Draws the list last built, inside `area` only (the rest of the framebuffer is kept); the
    // context's viewport is the whole drawable, top row first.
    void draw(const QuadBatch::PixelBox& area) const;

    // A button the last build drew on a navigation bar (canvas points): a bar button item, or
    // the back button when `item` is null. Held until the next build, so input between builds
    // never finds them gone.
    struct BarButton {
        Rect area;
        LMRef<NavigationController> navigation;
        LMRef<BarButtonItem> item;
    };
    // The bar button the last build drew at `point`, if any.
    const BarButton* barButtonAt(Point point) const;

    QuestionPanel& panel() { return panel_; }
    const QuestionPanel& panel() const { return panel_; }
    const ViewTextures& textures() const { return textures_; }
    // Forgets every texture (before the context goes).
    void clear();

private:
    using Tint = QuadBatch::Tint;

    void drawView(View& view, const AffineTransform& parent, float alpha);
    void drawContent(View& view, const Rect& bounds, float alpha);
    // What of `rect` (under the current transform) gets through the current clip.
    QuadBatch::Clip shownPart(const Rect& rect) const;
    // Whether nothing of it does.
    bool clippedAway(const Rect& rect) const;
    void drawFill(const Rect& rect, const Color& color, float alpha);
    void drawDisc(const Rect& rect, const Color& color, float alpha);
    void drawImage(const Image& image, const Rect& rect, float alpha, float shade = 1);
    // Answers the size of the text drawn.
    Size drawText(const void* owner, int slot, const std::string& text, const struct TextStyle& style,
                  const Rect& box, float alpha, bool centreVertically);
    void drawLabel(View& view, const Rect& bounds, float alpha);
    void drawImageView(View& view, const Rect& bounds, float alpha);
    void drawButtonBackground(View& view, const Rect& bounds, float alpha);
    void drawButton(View& view, const Rect& bounds, float alpha);
    void drawSlider(View& view, const Rect& bounds, float alpha);
    void drawSwitch(View& view, const Rect& bounds, float alpha);
    void drawPageControl(View& view, const Rect& bounds, float alpha);
    void drawSpinner(const Rect& bounds, float alpha);
    void drawTextInput(View& view, const Rect& bounds, float alpha);
    void drawTextView(View& view, const Rect& bounds, float alpha);
    void drawTextField(View& view, const Rect& bounds, float alpha);
    void drawGLLayer(const Rect& bounds, float alpha);
    void drawNavigationBar(View& view, const Rect& bounds, float alpha);
    void drawBarButtonItem(NavigationController& navigation, int slot, BarButtonItem& item, const Rect& box,
                           TextAlignment alignment, float alpha);
    void drawPanel();

    // Where a build drew the layer frame: `bounds` under `transform`, clipped, faded to `alpha`;
    // its quad's vertices end at `endVertex` (none were added when it shows nothing).
    struct LayerPlacement {
        Rect bounds;
        AffineTransform transform;
        QuadBatch::Clip clip;
        float alpha = 1;
        size_t endVertex = 0;
    };


    QuadBatch batches_[2];
    int current_ = 0;
    bool onlyLayerFrameChanged_ = false;
    bool animates_ = false;
    std::vector<LayerPlacement> layerPlacements_;
    std::vector<BarButton> barButtons_;
    AffineTransform transform_;
    const GLTexture* layerFrame_ = nullptr;
    double time_ = 0;
    Target target_;
    ViewTextures textures_;
    QuestionPanel panel_;
    std::string scratch_;  // secure text as bullets, reused
    // A text view's lines: the last lines that fit are shown, joined by new lines, so that the
    // end being typed stays in view.
    struct WrappedText {
        const void* owner = nullptr;
        std::string text;
        const Font* font = nullptr;
        Size box{-1, -1};
        std::vector<std::string> lines;
        std::string shown;
        size_t firstShown = 0;
        double lastLineWidth = 0;  // where the caret goes
    };
    const WrappedText& wrapped(const TextInputView& input, const Font& font, const Size& box);
    WrappedText wrapped_;
};
