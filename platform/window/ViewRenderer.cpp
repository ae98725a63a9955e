/*
 * Each frame, this turns a window's view tree into one batch of textured quads and then draws that
 * batch with GL. build swaps to the other of two QuadBatch buffers and walks the views through
 * drawView. drawView picks a drawer by view kind, and every drawer ends in drawFill, drawDisc,
 * drawImage or drawText, which add quads under the shared transform_ and the batch's current clip.
 * The new batch is then compared with the previous one, so the caller learns whether anything
 * changed and whether only the GL layer frame did. layerPlacements_ and barButtons_ record where
 * the layer frame and the bar buttons landed, so layerFrameArea, layerFrameShownAsIs and
 * barButtonAt answer about the last build; draw submits that build.
 */
#include "ViewRenderer.h"

#include "ui/ActivityIndicator.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/PageControl.h"
#include "ui/PresentationRegistry.h"
#include "ui/Slider.h"
#include "ui/Switch.h"
#include "ui/TextField.h"
#include "ui/Window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Channels run from 0 to 1, and the tints made from them are premultiplied by tintOf.
constexpr Color kTintBlue = ColorMake(0, 0.478, 1);
constexpr Color kTrackGrey = ColorMake(0.78, 0.78, 0.8);
constexpr Color kSwitchGreen = ColorMake(0.3, 0.85, 0.39);
constexpr Color kPanelColor = ColorMake(0.97, 0.97, 0.97, 0.98);
constexpr Color kDimColor = ColorMake(0, 0, 0, 0.4);
constexpr Color kPlaceholderGrey = ColorMake(0.7, 0.7, 0.72);
// Sizes are in points; target.pixelsPerPoint turns them into pixels.
constexpr double kNavigationBarHeight = 44;
constexpr double kBackButtonWidth = 90;
constexpr double kBarButtonInset = 8;
constexpr double kTrackHeight = 4;
constexpr double kPageDotSize = 7;
constexpr double kPageDotSpacing = 16;
constexpr int kSpinnerSpokes = 8;
constexpr double kSymbolFontSize = 15;

// Bounds coordinates of `view` to its superview's.
AffineTransform localTransform(const View& view)
{
    // Moves the bounds centre to the origin, applies the view's own transform, then moves to the
    // view's centre in its superview. Example: bounds {0,0,100,50}, centre (200,100) and no
    // transform send the bounds corner (0,0) to (-50,-25) and then to (150,75).
    const Rect bounds = view.presentedBounds();
    const Point center = view.presentedCenter();
    const AffineTransform toCentre = AffineTransformMakeTranslation(-(bounds.origin.x + bounds.size.width / 2),
                                                                    -(bounds.origin.y + bounds.size.height / 2));
    const AffineTransform placed = AffineTransformConcat(toCentre, view.presentedTransform());
    return AffineTransformConcat(placed, AffineTransformMakeTranslation(center.x, center.y));
}

QuadBatch::Clip intersect(const QuadBatch::Clip& a, const Rect& b)
{
    // When the two don't overlap, left passes right and the size is clamped to 0. Clip
    // {0,0,100,100} with rect {150,0,50,50} gives left 150, right 100, width 0.
    const double left = std::max(a.x, RectGetMinX(b)), right = std::min(a.x + a.width, RectGetMaxX(b));
    const double top = std::max(a.y, RectGetMinY(b)), bottom = std::min(a.y + a.height, RectGetMaxY(b));
    return {left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
}

QuadBatch::Clip bounding(const QuadBatch::Clip& a, const QuadBatch::Clip& b)
{
    // Both inputs are expected to be non-empty, so no clamping is needed here.
    const double left = std::min(a.x, b.x), right = std::max(a.x + a.width, b.x + b.width);
    const double top = std::min(a.y, b.y), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// Where an image of `size` goes in `bounds` for the content mode.
Rect placeImage(ViewContentMode mode, const Size& size, const Rect& bounds)
{
    const Size box = bounds.size;
    // A zero-sized image would divide by zero below, so it fills the bounds as the stretching
    // modes do.
    if (size.width <= 0 || size.height <= 0 || mode == ViewContentMode::ScaleToFill || mode == ViewContentMode::Redraw)
        return bounds;
    Size shown = size;
    if (mode == ViewContentMode::ScaleAspectFit || mode == ViewContentMode::ScaleAspectFill) {
        const double sx = box.width / size.width, sy = box.height / size.height;
        // Fit scales by the smaller ratio and fill by the larger. Example: a 200x100 image in a
        // 100x100 box has sx 0.5 and sy 1, so fit gives 100x50 and fill gives 200x100. The
        // non-scaling modes keep the image's own size.
        const double scale = mode == ViewContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        shown = {size.width * scale, size.height * scale};
    }
    using M = ViewContentMode;
    const bool left = mode == M::Left || mode == M::TopLeft || mode == M::BottomLeft;
    const bool right = mode == M::Right || mode == M::TopRight || mode == M::BottomRight;
    const bool top = mode == M::Top || mode == M::TopLeft || mode == M::TopRight;
    const bool bottom = mode == M::Bottom || mode == M::BottomLeft || mode == M::BottomRight;
    // Modes naming no side are centred on that axis, so fill's 200-wide image in a 100 box gets x
    // = -50 and overflows evenly.
    const double x = left ? 0 : right ? box.width - shown.width : (box.width - shown.width) / 2;
    const double y = top ? 0 : bottom ? box.height - shown.height : (box.height - shown.height) / 2;
    return {{bounds.origin.x + x, bounds.origin.y + y}, shown};
}

// The symbol buttons' look.
struct ButtonSymbol {
    // disc is the circle's colour, sign the colour of the text drawn on it.
    Color disc;
    Color sign;
    std::string text;
};

const ButtonSymbol* buttonSymbol(ButtonType type)
{
    // The statics give the returned pointers program lifetime.
    static const ButtonSymbol info{Color::white(), ColorMake(0.2, 0.2, 0.22), "i"};
    static const ButtonSymbol infoDark{ColorMake(0.2, 0.2, 0.22), Color::white(), "i"};
    static const ButtonSymbol disclosure{kTintBlue, Color::white(), "\u203a"};
    static const ButtonSymbol add{kTintBlue, Color::white(), "+"};
    switch (type) {
    case ButtonType::InfoLight: return &info;
    case ButtonType::InfoDark: return &infoDark;
    case ButtonType::DetailDisclosure: return &disclosure;
    case ButtonType::ContactAdd: return &add;
    case ButtonType::Custom:
    case ButtonType::System: return nullptr;
    }
    // Reached only for a value outside the listed enumerators.
    return nullptr;
}

// What a bar button item shows: its title, or the name of its system item.
const std::string& barButtonTitle(const BarButtonItem& item)
{
    // Static strings, so the returned reference outlives the call.
    static const std::string done = "Done", cancel = "Cancel", edit = "Edit", save = "Save", add = "+";
    if (!item.systemItem())
        return item.title();
    switch (*item.systemItem()) {
    case BarButtonSystemItem::Done: return done;
    case BarButtonSystemItem::Cancel: return cancel;
    case BarButtonSystemItem::Edit: return edit;
    case BarButtonSystemItem::Save: return save;
    case BarButtonSystemItem::Add: return add;
    }
    // Reached only for a system item outside the listed ones.
    return item.title();
}

QuadBatch::Tint tintOf(const Color& color, float alpha)
{
    // The result is premultiplied: the colour's alpha times the view alpha scales every channel.
    // Colour (1,0,0,0.5) at alpha 0.5 gives {0.25,0,0,0.25}.
    const auto a = static_cast<float>(color.alpha) * alpha;
    return {static_cast<float>(color.red) * a, static_cast<float>(color.green) * a, static_cast<float>(color.blue) * a, a};
}

Rect inset(const Rect& r, double dx, double dy)
{
    // Shrinks each side by dx or dy, so the size drops by twice each. A 100-wide rect inset by 6
    // is 88 wide.
    return RectMake(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

} // namespace

bool ViewRenderer::build(Window* window, const GLTexture& layerFrame, double time, const Target& target)
{
    // Alternates between the two batches so that the previous frame's batch is still there to
    // compare with.
    current_ ^= 1;
    QuadBatch& batch = batches_[current_];
    batch.clear();
    batch.setClip({0, 0, target.canvasSize.width, target.canvasSize.height});
    // The drawers append to these lists, so they must start empty each frame.
    layerPlacements_.clear();
    barButtons_.clear();
    // Kept as a pointer: drawGLLayer and layerFrameShownAsIs read it after build, so the texture
    // must outlive those calls.
    layerFrame_ = &layerFrame;
    time_ = time;
    animates_ = false;
    target_ = target;
    transform_ = AffineTransformIdentity;
    // Without a window, the GL layer fills the whole canvas.
    if (!window)
        drawGLLayer({PointZero, target.canvasSize}, 1);
    else if (!window->isHidden())
        drawView(*window, AffineTransformIdentity, 1);
    // The panel is drawn after the views, so its dimming covers them.
    if (panel_.update(target.canvasSize))
        drawPanel();
    textures_.endFrame();
    const QuadBatch& last = batches_[current_ ^ 1];
    // One full comparison: the layer frame's uploads are then the only thing left to check.
    const bool sameButLayerFrame = batch.sameAs(last, layerFrame.name());
    // The frame changed when anything other than the layer frame differs, or when the layer
    // frame's uploads differ.
    const bool changed = !sameButLayerFrame || !batch.sameUploads(last);
    // Texture name 0 is GL's name for no texture object, so a frame without one never counts as
    // the lone change.
    onlyLayerFrameChanged_ = changed && sameButLayerFrame && layerFrame.name() != 0;
    return changed;
}

Rect ViewRenderer::layerFrameArea(const Rect& texels, Size frameSize) const
{
    // An area with no width counts as not yet set. If no placement shows the texels, the result
    // keeps that empty area.
    QuadBatch::Clip area;
    for (const LayerPlacement& placement : layerPlacements_) {
        const Rect& b = placement.bounds;
        // Scales texels to the placement's points. Example: bounds {10,20,200,100} over a 400x200
        // frame give sx = sy = 0.5, so texels {100,50,40,20} map to {60,45,20,10} before the
        // transform.
        const double sx = b.size.width / frameSize.width, sy = b.size.height / frameSize.height;
        const Rect local{{b.origin.x + texels.origin.x * sx, b.origin.y + texels.origin.y * sy},
                         {texels.size.width * sx, texels.size.height * sy}};
        const Rect shown = RectApplyAffineTransform(local, placement.transform);
        const QuadBatch::Clip piece = intersect(placement.clip, shown);
        if (piece.isEmpty())
            continue;
        area = area.width <= 0 ? piece : bounding(area, piece);
    }
    return RectMake(area.x, area.y, area.width, area.height);
}

std::optional<ViewRenderer::FrameAsIs> ViewRenderer::layerFrameShownAsIs(const Rect& texels, Size frameSize) const
{
    // Only a single placement of a frame that isn't smoothed can be copied pixel for pixel.
    if (layerPlacements_.size() != 1 || layerFrame_->smooth())
        return std::nullopt;
    const LayerPlacement& placement = layerPlacements_.front();
    const AffineTransform& t = placement.transform;
    // Rotation, skew, uneven scale, mirroring or any transparency would blend or resample the
    // texels.
    if (placement.alpha < 1 || t.b != 0 || t.c != 0 || t.a != t.d || t.a <= 0 || frameSize.width <= 0 || frameSize.height <= 0)
        return std::nullopt;
    // The frame's corner and size in window pixels, which must be whole: a whole factor per pixel.
    const double perPoint = target_.pixelsPerPoint;
    const Point corner = PointApplyAffineTransform(placement.bounds.origin, t);
    const double x0 = corner.x * perPoint, y0 = corner.y * perPoint;
    // Window pixels per texel. Example: 320 points wide with scale 1 at 2 pixels per point over a
    // 320-texel frame gives a factor of 2.
    const double factor = placement.bounds.size.width * t.a * perPoint / frameSize.width;
    const double factorY = placement.bounds.size.height * t.a * perPoint / frameSize.height;
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    if (!whole(x0) || !whole(y0) || !whole(factor) || std::abs(factor - factorY) > 1e-6 || std::round(factor) < 1)
        return std::nullopt;
    FrameAsIs shown{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                    static_cast<int>(std::lround(factor)), {}};
    // The texels' window pixels, inside the clip and the window.
    const QuadBatch::PixelBox clip = QuadBatch::pixelBoxOf(placement.clip, perPoint);
    const QuadBatch::PixelBox window = QuadBatch::pixelBoxOf({0, 0, target_.canvasSize.width, target_.canvasSize.height}, perPoint);
    QuadBatch::PixelBox& box = shown.box;
    // Texel edges are truncated to whole texels before scaling, then clamped to the clip and the
    // window.
    box.x0 = std::max({shown.x0 + static_cast<int>(texels.origin.x) * shown.factor, clip.x0, window.x0});
    box.y0 = std::max({shown.y0 + static_cast<int>(texels.origin.y) * shown.factor, clip.y0, window.y0});
    box.x1 = std::min({shown.x0 + static_cast<int>(RectGetMaxX(texels)) * shown.factor, clip.x1, window.x1});
    box.y1 = std::min({shown.y0 + static_cast<int>(RectGetMaxY(texels)) * shown.factor, clip.y1, window.y1});
    // Nothing of these texels is visible, so no other quad can hide them and the empty box is
    // returned as is.
    if (box.x1 <= box.x0 || box.y1 <= box.y0)
        return shown;
    const QuadBatch::Clip area{box.x0 / perPoint, box.y0 / perPoint, (box.x1 - box.x0) / perPoint, (box.y1 - box.y0) / perPoint};
    // endVertex marks the vertices up to and including the layer quad, so only what is drawn over
    // the frame is checked. Anything there makes a direct copy wrong.
    if (batches_[current_].showsAnythingIn(area, placement.endVertex))
        return std::nullopt;
    return shown;
}

void ViewRenderer::draw(const QuadBatch::PixelBox& area) const
{
    // The scissor limits both the clear and the submitted quads to the box.
    glScissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
    glClear(GL_COLOR_BUFFER_BIT);
    batches_[current_].submit(target_.pixelsPerPoint, area);
}

void ViewRenderer::clear()
{
    // Drops the cached textures, the bar button areas and both batches, so the next build compares
    // against an empty batch.
    textures_.clear();
    barButtons_.clear();
    batches_[0].clear();
    batches_[1].clear();
}

void ViewRenderer::drawView(View& view, const AffineTransform& parent, float alpha)
{
    // Counted before the checks below: a view fading in from nothing shows nothing yet.
    animates_ = animates_ || view.isAnimating();
    alpha *= static_cast<float>(view.presentedAlpha());
    // Below 1% alpha a view and its subviews add nothing and are skipped.
    if (view.isHidden() || alpha < 0.01f)
        return;
    // A window's own centre and transform are not applied; it takes its parent's transform
    // directly.
    const AffineTransform transform = view.isWindow() ? parent : AffineTransformConcat(localTransform(view), parent);
    const Rect bounds = view.presentedBounds();
    QuadBatch& batch = batches_[current_];
    // Restored at the end, so this view's clip limits only itself and its subviews and not its
    // siblings.
    const QuadBatch::Clip savedClip = batch.clip();
    // The primitives read transform_ rather than taking it as an argument.
    transform_ = transform;
    if (view.clipsToBounds()) {
        // Nothing of a clipping view out of sight shows, its subviews included: a scrolled grid's
        // cells beyond the screen cost no more than this check.
        const QuadBatch::Clip shown = shownPart(bounds);
        if (shown.isEmpty())
            return;
        batch.setClip(shown);
    }
    drawFill(bounds, view.backgroundColor(), alpha);
    drawContent(view, bounds, alpha);
    for (const LMRef<View>& subview : view.subviews())
        drawView(*subview, transform, alpha);
    // The subviews left their own transforms in transform_.
    transform_ = transform;
    // The button overlay comes after the subviews, so its veils cover the button's title and image
    // views.
    if (view.viewKind() == ViewKind::Button)
        drawButton(view, bounds, alpha);
    // Drawn after the subviews, so the bar sits over the navigation controller's content.
    drawNavigationBar(view, bounds, alpha);
    batch.setClip(savedClip);
}

void ViewRenderer::drawContent(View& view, const Rect& bounds, float alpha)
{
    switch (view.viewKind()) {
    case ViewKind::Label: drawLabel(view, bounds, alpha); break;
    case ViewKind::ImageView: drawImageView(view, bounds, alpha); break;
    case ViewKind::Slider: drawSlider(view, bounds, alpha); break;
    case ViewKind::Switch: drawSwitch(view, bounds, alpha); break;
    case ViewKind::PageControl: drawPageControl(view, bounds, alpha); break;
    case ViewKind::ActivityIndicator: drawSpinner(bounds, alpha); break;
    // The text input kind is drawn as a multi-line text view; fields take the single-line path
    // below.
    case ViewKind::TextInput: drawTextView(view, bounds, alpha); break;
    case ViewKind::TextField: drawTextField(view, bounds, alpha); break;
    case ViewKind::GLLayer: drawGLLayer(bounds, alpha); break;
    case ViewKind::Button: drawButtonBackground(view, bounds, alpha); break;
    case ViewKind::Plain:
    case ViewKind::ScrollView: break;
    }
}

// --- Primitives -------------------------------------------------------------------------------------

void ViewRenderer::drawFill(const Rect& rect, const Color& color, float alpha)
{
    // A fully transparent colour would add a quad that shows nothing.
    if (color.alpha <= 0)
        return;
    // A white texture tinted with the premultiplied colour gives a solid rectangle.
    batches_[current_].addQuad(textures_.white(), {0, 0, 1, 1}, rect, transform_, tintOf(color, alpha));
}

void ViewRenderer::drawDisc(const Rect& rect, const Color& color, float alpha)
{
    const GLTexture& disc = textures_.disc();
    batches_[current_].addQuad(disc, {0, 0, disc.maxS(), disc.maxT()}, rect, transform_, tintOf(color, alpha));
}

QuadBatch::Clip ViewRenderer::shownPart(const Rect& rect) const
{
    // The rect is mapped to canvas points (the bounding box of its transformed corners) and cut to
    // the batch's current clip.
    return intersect(batches_[current_].clip(), RectApplyAffineTransform(rect, transform_));
}

bool ViewRenderer::clippedAway(const Rect& rect) const
{
    return shownPart(rect).isEmpty();
}

void ViewRenderer::drawImage(const Image& image, const Rect& rect, float alpha, float shade)
{
    // Views off screen (panels parked beyond an edge) would cost their texture and show nothing.
    if (clippedAway(rect))
        return;
    const GLTexture& texture = textures_.image(image);
    // shade darkens the colour channels only; they are premultiplied by alpha like tintOf's.
    const Tint tint{shade * alpha, shade * alpha, shade * alpha, alpha};
    batches_[current_].addQuad(texture, {0, 0, texture.maxS(), texture.maxT()}, rect, transform_, tint);
}

Size ViewRenderer::drawText(const void* owner, int slot, const std::string& text, const TextStyle& style,
                            const Rect& box, float alpha, bool centreVertically)
{
    // A zero size is returned when nothing is drawn, so callers place the caret at the box's left
    // edge.
    Size used;
    if (clippedAway(box))
        return used;
    // owner and slot identify a cached text texture, so that texts drawn for the same object (a
    // field's placeholder and its text, a panel's title and buttons) use separate slots.
    const GLTexture& texture = textures_.text(owner, slot, text, style, box.size, target_.pixelsPerPoint, used);
    if (used.height <= 0)
        return used;
    const double y = centreVertically ? box.origin.y + (box.size.height - used.height) / 2 : box.origin.y;
    // The quad spans the full box width but only the laid-out height, centred in the box or at its
    // top.
    const Rect rect{{box.origin.x, y}, {box.size.width, used.height}};
    batches_[current_].addQuad(texture, {0, 0, texture.maxS(), texture.maxT()}, rect, transform_,
                               {alpha, alpha, alpha, alpha});
    return used;
}

// --- Views ------------------------------------------------------------------------------------------

void ViewRenderer::drawLabel(View& view, const Rect& bounds, float alpha)
{
    auto& label = static_cast<Label&>(view);
    const TextStyle style{label.font(), label.textColor(), label.textAlignment(), label.lineBreakMode(),
                          label.numberOfLines()};
    // Labels centre their text vertically in their bounds.
    drawText(&label, 0, label.text(), style, bounds, alpha, true);
}

void ViewRenderer::drawImageView(View& view, const Rect& bounds, float alpha)
{
    auto& imageView = static_cast<ImageView&>(view);
    if (const Image* image = imageView.displayedImage())
        drawImage(*image, placeImage(view.contentMode(), image->size(), bounds), alpha);
}

// Under the button's image and title views: its background image, or the symbol of an info,
// disclosure or add button (a disc with a sign on it, centred).
void ViewRenderer::drawButtonBackground(View& view, const Rect& bounds, float alpha)
{
    auto& button = static_cast<Button&>(view);
    if (const Image* image = button.currentBackgroundImage())
        drawImage(*image, bounds, alpha);
    const ButtonSymbol* symbol = buttonSymbol(button.buttonType());
    if (!symbol)
        return;
    // The symbol is a fixed-size disc centred in the button, whatever the bounds.
    const double side = Button::kSymbolSize;
    const Rect disc = RectMake(RectGetMidX(bounds) - side / 2, RectGetMidY(bounds) - side / 2, side, side);
    drawDisc(disc, symbol->disc, alpha);
    // Created on first use and shared by every symbol button.
    static const LMRef<Font> signFont = Font::fontWithName(Label::kDefaultFontName, kSymbolFontSize);
    const TextStyle style{signFont.get(), symbol->sign, kTextAlignmentCenter, kLineBreakByClipping, 1};
    drawText(&button, 0, symbol->text, style, disc, alpha, true);
}

// Over the button's image and title views.
void ViewRenderer::drawButton(View& view, const Rect& bounds, float alpha)
{
    auto& button = static_cast<Button&>(view);
    // Disabled buttons are veiled in 50% white and highlighted ones in 25% black, each only if the
    // button asks for that adjustment.
    const bool dimmed = !button.isEnabled() && button.adjustsImageWhenDisabled();
    if (dimmed)
        drawFill(bounds, ColorMake(1, 1, 1, 0.5), alpha);
    if (button.isHighlighted() && button.adjustsImageWhenHighlighted())
        drawFill(bounds, ColorMake(0, 0, 0, 0.25), alpha);
}

void ViewRenderer::drawSlider(View& view, const Rect& bounds, float alpha)
{
    auto& slider = static_cast<Slider&>(view);
    const Rect thumb = slider.thumbRect();
    const double middle = bounds.origin.y + bounds.size.height / 2;
    const double thumbCentre = RectGetMidX(thumb);
    // The track is split at the thumb centre. Example: bounds x 0, width 200 and thumb centre 50
    // give a minimum part 0 to 50 and a maximum part 50 to 200, each 4 points tall and centred
    // vertically.
    const Rect minimum = RectMake(bounds.origin.x, middle - kTrackHeight / 2, thumbCentre - bounds.origin.x, kTrackHeight);
    const Rect maximum = RectMake(thumbCentre, minimum.origin.y, RectGetMaxX(bounds) - thumbCentre, kTrackHeight);
    if (const Image* image = slider.minimumTrackImage())
        drawImage(*image, minimum, alpha);
    else
        drawFill(minimum, kTintBlue, alpha);
    if (const Image* image = slider.maximumTrackImage())
        drawImage(*image, maximum, alpha);
    else
        drawFill(maximum, kTrackGrey, alpha);
    if (const Image* image = slider.thumbImage()) {
        drawImage(*image, thumb, alpha);
        return;
    }
    // A grey disc under a white one inset by 1 leaves a one-point grey ring.
    drawDisc(thumb, kTrackGrey, alpha);
    drawDisc(inset(thumb, 1, 1), Color::white(), alpha);
}

void ViewRenderer::drawSwitch(View& view, const Rect& bounds, float alpha)
{
    auto& toggle = static_cast<Switch&>(view);
    const Color track = toggle.isOn() ? kSwitchGreen : kTrackGrey;
    const double h = bounds.size.height;
    // Two end discs as tall as the bounds, joined by a rectangle between their centres, make a
    // pill. A 51x31 switch gets a rectangle from x+15.5, 20 wide.
    drawDisc(RectMake(bounds.origin.x, bounds.origin.y, h, h), track, alpha);
    drawDisc(RectMake(RectGetMaxX(bounds) - h, bounds.origin.y, h, h), track, alpha);
    drawFill(RectMake(bounds.origin.x + h / 2, bounds.origin.y, bounds.size.width - h, h), track, alpha);
    const double knobX = toggle.isOn() ? RectGetMaxX(bounds) - h : bounds.origin.x;
    // The knob sits at the right end when on, and is inset by 2 so the track shows around it.
    drawDisc(inset(RectMake(knobX, bounds.origin.y, h, h), 2, 2), Color::white(), alpha);
}

void ViewRenderer::drawPageControl(View& view, const Rect& bounds, float alpha)
{
    auto& pages = static_cast<PageControl&>(view);
    const int64_t count = pages.numberOfPages();
    // No pages, or a single page that asks to be hidden, draws nothing.
    if (count <= 0 || (count == 1 && pages.hidesForSinglePage()))
        return;
    // The span from the first dot's left edge to the last dot's right edge. 3 pages give 2*16+7 =
    // 39 points, centred in the bounds.
    const double width = static_cast<double>(count - 1) * kPageDotSpacing + kPageDotSize;
    const double x = RectGetMidX(bounds) - width / 2;
    const double y = RectGetMidY(bounds) - kPageDotSize / 2;
    for (int64_t i = 0; i < count; ++i) {
        const Color& color = i == pages.currentPage() ? pages.currentPageIndicatorTintColor() : pages.pageIndicatorTintColor();
        drawDisc(RectMake(x + static_cast<double>(i) * kPageDotSpacing, y, kPageDotSize, kPageDotSize), color, alpha);
    }
}

void ViewRenderer::drawSpinner(const Rect& bounds, float alpha)
{
    const double radius = std::min(bounds.size.width, bounds.size.height) / 2;
    const double dot = radius / 3;
    // Marking the frame as animating keeps frames coming while a spinner is visible.
    animates_ = true;
    // Advances one spoke every eighth of a second: time 1.3 gives step 10 % 8 = 2.
    const int step = static_cast<int>(time_ * kSpinnerSpokes) % kSpinnerSpokes;
    for (int i = 0; i < kSpinnerSpokes; ++i) {
        const double angle = 2 * std::numbers::pi * i / kSpinnerSpokes;
        const double cx = RectGetMidX(bounds) + std::sin(angle) * (radius - dot / 2);
        const double cy = RectGetMidY(bounds) - std::cos(angle) * (radius - dot / 2);
        // The spoke at step is faintest (0.25), and brightness rises around the ring to the spoke
        // just before it (0.25+0.75*7/8 ≈ 0.91).
        const float fade = 0.25f + 0.75f * static_cast<float>((i - step + kSpinnerSpokes) % kSpinnerSpokes) / kSpinnerSpokes;
        drawDisc(RectMake(cx - dot / 2, cy - dot / 2, dot, dot), ColorMake(0.6, 0.6, 0.6), alpha * fade);
    }
}

void ViewRenderer::drawTextInput(View& view, const Rect& bounds, float alpha)
{
    auto& input = static_cast<TextInputView&>(view);
    const std::string* text = &input.text();
    if (input.isSecureTextEntry()) {
        scratch_.clear();
        for (size_t i = 0; i < input.text().size(); ++i) {
            // Counts code points, not bytes: UTF-8 continuation bytes match 10xxxxxx and are
            // skipped. "héllo" has 6 bytes and gives 5 bullets.
            if ((input.text()[i] & 0xC0) != 0x80)
                scratch_ += "\u2022";
        }
        text = &scratch_;
    }
    // Truncating the head keeps the end of the text visible, where the caret sits.
    const TextStyle style{input.font(), input.textColor(), input.textAlignment(), kLineBreakByTruncatingHead, 1};
    const Size used = drawText(&input, 0, *text, style, bounds, alpha, true);
    if (!input.isEditing())
        return;
    // Without a font, the caret is as tall as the bounds.
    const double lineHeight = input.font() ? input.font()->lineHeight() : bounds.size.height;
    // The caret follows the laid-out text and is clamped to 1 point inside the right edge.
    const double caretX = bounds.origin.x + std::min(used.width, bounds.size.width - 1);
    drawFill(RectMake(caretX, RectGetMidY(bounds) - lineHeight / 2, 1, lineHeight), kTintBlue, alpha);
}

// Breaks the text view's text again when it, its font or its box changed since the last time.
const ViewRenderer::WrappedText& ViewRenderer::wrapped(const TextInputView& input, const Font& font, const Size& box)
{
    // A single cached entry: drawing two text views in turn rebreaks both each frame.
    WrappedText& w = wrapped_;
    if (w.owner == &input && w.text == input.text() && w.font == &font && w.box == box)
        return w;
    w.owner = &input;
    w.text = input.text();
    w.font = &font;
    w.box = box;
    w.lines = linesOfString(w.text, font, box.width, kLineBreakByWordWrapping);
    // After a new line the caret waits at the start of an empty one.
    if (w.lines.empty() || w.text.back() == '\n')
        w.lines.emplace_back();
    const auto fitting = static_cast<size_t>(std::max(1.0, std::floor(box.height / font.lineHeight())));
    w.firstShown = w.lines.size() > fitting ? w.lines.size() - fitting : 0;
    w.shown.clear();
    for (size_t i = w.firstShown; i < w.lines.size(); ++i)
        w.shown += (i > w.firstShown ? "\n" : "") + w.lines[i];
    // The caret's x offset on the last line.
    w.lastLineWidth = stringSizeWithFont(w.lines.back(), font).width;
    return w;
}

void ViewRenderer::drawTextView(View& view, const Rect& bounds, float alpha)
{
    auto& input = static_cast<TextInputView&>(view);
    const Font* font = input.font();
    if (!font)
        return;
    const WrappedText& w = wrapped(input, *font, bounds.size);
    // Already broken: clipping keeps each line as it is.
    const TextStyle style{font, input.textColor(), input.textAlignment(), kLineBreakByClipping, 0};
    drawText(&input, 0, w.shown, style, bounds, alpha, false);
    if (!input.isEditing())
        return;
    const double lineHeight = font->lineHeight();
    const double caretX = bounds.origin.x + std::min(w.lastLineWidth, bounds.size.width - 1);
    const double caretY = bounds.origin.y + static_cast<double>(w.lines.size() - 1 - w.firstShown) * lineHeight;
    drawFill(RectMake(caretX, caretY, 1, lineHeight), kTintBlue, alpha);
}

void ViewRenderer::drawTextField(View& view, const Rect& bounds, float alpha)
{
    auto& field = static_cast<TextField&>(view);
    if (field.borderStyle() != TextBorderStyle::None) {
        // A grey fill under white inset by 1 leaves a one-point border.
        drawFill(bounds, kTrackGrey, alpha);
        drawFill(inset(bounds, 1, 1), Color::white(), alpha);
    }
    // Bordered fields keep their text 6 points from each side.
    const Rect inside = inset(bounds, field.borderStyle() == TextBorderStyle::None ? 0 : 6, 0);
    if (field.text().empty() && !field.placeholder().empty()) {
        const TextStyle style{field.font(), kPlaceholderGrey, field.textAlignment(), kLineBreakByTruncatingTail, 1};
        // Slot 1 keeps the placeholder's texture apart from the text's slot 0, which drawTextInput
        // uses for the same object.
        drawText(&field, 1, field.placeholder(), style, inside, alpha, true);
    }
    // Runs even for empty text, so an editing field still shows its caret over the placeholder.
    drawTextInput(view, inside, alpha);
}

void ViewRenderer::drawGLLayer(const Rect& bounds, float alpha)
{
    const GLTexture& frame = *layerFrame_;
    QuadBatch& batch = batches_[current_];
    // Frame rows come bottom first: the top edge shows the texture's highest row.
    batch.addQuad(frame, {0, frame.maxT(), frame.maxS(), 0}, bounds, transform_, {alpha, alpha, alpha, alpha});
    // The vertex count after this quad is recorded, so layerFrameShownAsIs checks only quads added
    // later. The clip and transform are those in force for this view.
    layerPlacements_.push_back({bounds, transform_, batch.clip(), alpha, batch.vertexCount()});
}

void ViewRenderer::drawNavigationBar(View& view, const Rect& bounds, float alpha)
{
    ViewController* controller = view.viewController();
    // Called for every view; only the view of a navigation controller gets a bar.
    if (!controller || !controller->isNavigationController())
        return;
    auto& navigation = static_cast<NavigationController&>(*controller);
    ViewController* top = navigation.topViewController();
    if (navigation.isNavigationBarHidden() || !top)
        return;
    // The bar is laid over the top of the controller's view, with a half-point grey line along its
    // bottom.
    const Rect bar{bounds.origin, {bounds.size.width, kNavigationBarHeight}};
    drawFill(bar, navigation.navigationBarTintColor(), alpha);
    drawFill(RectMake(bar.origin.x, RectGetMaxY(bar) - 0.5, bar.size.width, 0.5), kTrackGrey, alpha);
    const TextStyle style{Label::defaultFont(), Color::black(), kTextAlignmentCenter, kLineBreakByTruncatingTail, 1};
    // Each side box is 90 points wide, or a third of the bar if narrower: a 240-wide bar gives 80.
    const double side = std::min(kBackButtonWidth, bar.size.width / 3);
    // Slots per controller: 0 title, 1 back, 2 left item, 3 right item.
    drawText(&navigation, 0, top->title(), style, inset(bar, side, 0), alpha, true);
    const Rect leftBox{bar.origin, {side, kNavigationBarHeight}};
    const Rect rightBox{{RectGetMaxX(bar) - side, bar.origin.y}, {side, kNavigationBarHeight}};
    const NavigationItem& shown = top->navigationItem();
    if (shown.rightBarButtonItem)
        drawBarButtonItem(navigation, 3, *shown.rightBarButtonItem, rightBox, kTextAlignmentRight, alpha);
    // A left item takes the back button's place.
    if (shown.leftBarButtonItem) {
        drawBarButtonItem(navigation, 2, *shown.leftBarButtonItem, leftBox, kTextAlignmentLeft, alpha);
        return;
    }
    const auto& stack = navigation.viewControllers();
    if (stack.size() < 2)
        return;
    // Back to the screen below, named by its title.
    const std::string& below = stack[stack.size() - 2]->title();
    scratch_.assign("\u2039 ");
    scratch_ += below.empty() ? "Back" : below;
    const TextStyle backStyle{Label::defaultFont(), kTintBlue, kTextAlignmentLeft, kLineBreakByTruncatingTail, 1};
    drawText(&navigation, 1, scratch_, backStyle, inset(leftBox, kBarButtonInset, 0), alpha, true);
    // The back area has no item, and is stored in canvas points for barButtonAt.
    barButtons_.push_back({RectApplyAffineTransform(leftBox, transform_), LMRef<NavigationController>(&navigation), nullptr});
}

void ViewRenderer::drawBarButtonItem(NavigationController& navigation, int slot, BarButtonItem& item, const Rect& box,
                                     TextAlignment alignment, float alpha)
{
    const TextStyle style{Label::defaultFont(), item.isEnabled() ? kTintBlue : kTrackGrey, alignment,
                          kLineBreakByTruncatingTail, 1};
    // The text is inset from the box, but the tap area recorded is the whole box.
    drawText(&navigation, slot, barButtonTitle(item), style, inset(box, kBarButtonInset, 0), alpha, true);
    barButtons_.push_back({RectApplyAffineTransform(box, transform_), LMRef<NavigationController>(&navigation),
                           LMRef<BarButtonItem>(&item)});
}

const ViewRenderer::BarButton* ViewRenderer::barButtonAt(Point point) const
{
    // Searched from the last added, so the last bar button drawn wins where two overlap.
    for (auto it = barButtons_.rbegin(); it != barButtons_.rend(); ++it) {
        if (RectContainsPoint(it->area, point))
            return &*it;
    }
    return nullptr;
}

void ViewRenderer::drawPanel()
{
    // The panel is drawn in canvas coordinates with the full canvas as clip, whatever the views
    // left behind.
    transform_ = AffineTransformIdentity;
    QuadBatch& batch = batches_[current_];
    batch.setClip({0, 0, target_.canvasSize.width, target_.canvasSize.height});
    // Dims the whole canvas before the panel is drawn.
    drawFill({PointZero, target_.canvasSize}, kDimColor, 1);
    drawFill(panel_.frame(), kPanelColor, 1);
    static const LMRef<Font> messageFont = Font::fontWithName(Label::kDefaultFontName, QuestionPanel::kMessageFontSize);
    const TextStyle title{Label::defaultFont(), Color::black(), kTextAlignmentCenter, kLineBreakByWordWrapping, 0};
    const TextStyle message{messageFont.get(), Color::black(), kTextAlignmentCenter, kLineBreakByWordWrapping, 0};
    // Panel slots: 0 title, 1 message, 2+i for button i.
    drawText(&panel_, 0, panel_.title(), title, panel_.titleFrame(), 1, false);
    drawText(&panel_, 1, panel_.message(), message, panel_.messageFrame(), 1, false);
    const auto& buttons = panel_.buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Rect& frame = buttons[i].frame;
        // A half-point line along the top of each button separates it from what is above.
        drawFill(RectMake(frame.origin.x, frame.origin.y, frame.size.width, 0.5), kTrackGrey, 1);
        if (static_cast<int>(i) == panel_.pressedButton())
            drawFill(frame, ColorMake(0, 0, 0, 0.1), 1);
        const bool enabled = panel_.question()->isButtonEnabled(i);
        const TextStyle style{Label::defaultFont(), enabled ? kTintBlue : kTrackGrey, kTextAlignmentCenter,
                              kLineBreakByTruncatingTail, 1};
        drawText(&panel_, static_cast<int>(2 + i), buttons[i].title, style, frame, 1, true);
    }
}
