/*
 * Keeps one texture per image, keyed by the image's address, and one per piece of text, keyed by
 * owner and slot. Each lookup marks its entry as used. endFrame drops every entry not marked since
 * the last call and clears the marks on the rest. A dropped image's texture goes to a spare list,
 * and spareTexture hands it to the next image whose size its storage holds. Text is rasterised
 * again only when one of the compared fields changes, and clear forgets everything.
 */
#include "ViewTextures.h"

#include "image/BitmapContext.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Turns points into whole pixels, rounding up, so 12.3 points at 2 pixels a point gives 25 pixels.
// Taking off the tiny amount first keeps a product that should be exact, but comes out a hair
// above the whole number, from growing by a pixel.
int pixels(double points, double pixelsPerPoint)
{
    return static_cast<int>(std::ceil(points * pixelsPerPoint - 1e-6));
}

// `letGo` sees each entry before it goes.
template <class Map, class LetGo>
void dropUnused(Map& map, LetGo letGo)
{
    // Erasing returns the next iterator, so the loop only advances by hand for entries it keeps.
    for (auto it = map.begin(); it != map.end();) {
        if (!it->second.used) {
            // letGo runs before the erase because it may move parts out of the entry.
            letGo(it->second);
            it = map.erase(it);
            continue;
        }
        // Survivors lose their mark, so each must be used again before the next call or it goes
        // then.
        it->second.used = false;
        ++it;
    }
}

} // namespace

const GLTexture& ViewTextures::image(const Image& image)
{
    // operator[] makes an empty entry on first sight, and a null image in it means nothing was
    // uploaded yet.
    ImageEntry& entry = images_[&image];
    entry.used = true;
    if (entry.image)
        return entry.texture;
    // Holding the image keeps its address from being reused by another image while the entry
    // exists.
    entry.image = LMRef<const Image>(&image);
    const int width = image.pixelWidth();
    const int height = image.pixelHeight();
    // Takes a spare texture when one fits; otherwise an empty texture that gets storage at its
    // upload.
    entry.texture = spareTexture(width, height);
    // Every byte is written below: only growth clears memory.
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    if (imageRows_.size() < bytes)
        imageRows_.resize(bytes);
    // Rows are copied top first into one buffer at width times 4 bytes apiece.
    for (int y = 0; y < height; ++y)
        image.copyRowRGBA(y, imageRows_.data() + static_cast<size_t>(y) * width * 4);
    entry.texture.upload(width, height, imageRows_.data(), true);
    return entry.texture;
}

GLTexture ViewTextures::spareTexture(int width, int height)
{
    // Takes the first spare that fits, so a size shared by several spares takes the one let go
    // earliest.
    const auto spare = std::find_if(spareImageTextures_.begin(), spareImageTextures_.end(),
                                    [&](const GLTexture& texture) { return texture.holds(width, height); });
    if (spare == spareImageTextures_.end()) {
        ++imageStorageAllocations_;
        return {};
    }
    GLTexture texture = std::move(*spare);
    spareImageTextures_.erase(spare);
    return texture;
}

bool ViewTextures::sameText(const TextEntry& entry, const std::string& text, const TextStyle& style, const Size& box,
                            double pixelsPerPoint) const
{
    // The fields are compared one by one, and the scaled font is not among them. A fresh entry's
    // zero scale differs from any positive one, so a piece of text is rasterised at its first use.
    return entry.text == text && entry.style.font == style.font && entry.style.color == style.color &&
           entry.style.alignment == style.alignment && entry.style.lineBreak == style.lineBreak &&
           entry.style.numberOfLines == style.numberOfLines && entry.box == box &&
           entry.pixelsPerPoint == pixelsPerPoint;
}

const GLTexture& ViewTextures::text(const void* owner, int slot, const std::string& text, const TextStyle& style,
                                    const Size& box, double pixelsPerPoint, Size& usedSize)
{
    TextEntry& entry = texts_[TextKey{owner, slot}];
    entry.used = true;
    if (!sameText(entry, text, style, box, pixelsPerPoint)) {
        entry.text = text;
        entry.style = style;
        entry.box = box;
        entry.pixelsPerPoint = pixelsPerPoint;
        rasterise(entry);
    }
    // Answered even when rasterising drew nothing, and then it is zero.
    usedSize = entry.usedSize;
    return entry.texture;
}

void ViewTextures::rasterise(TextEntry& entry)
{
    // Counts every attempt, including the ones that return early.
    ++textRasterisations_;
    // Zero first, so each early return below answers an empty size.
    entry.usedSize = SizeZero;
    const Font* font = entry.style.font;
    if (entry.text.empty() || !font || entry.box.width <= 0 || entry.box.height <= 0)
        return;
    const double scale = entry.pixelsPerPoint;
    // The font is made again at pixel size only when its name or scaled size changed: a 12-point
    // font at 2 pixels a point becomes a 24-point one.
    if (!entry.scaledFont || entry.scaledFont->fontName() != font->fontName() ||
        entry.scaledFont->pointSize() != font->pointSize() * scale)
        entry.scaledFont = Font::fontWithName(font->fontName(), font->pointSize() * scale);
    if (!entry.scaledFont)
        return;
    const Font& scaled = *entry.scaledFont;
    double height = entry.box.height * scale;
    // A line limit caps the height: a 100-point box at 2 pixels a point with two lines of 30
    // pixels gives 60 rather than 200.
    if (entry.style.numberOfLines > 0)
        height = std::min(height, entry.style.numberOfLines * scaled.lineHeight());
    // A single line cannot wrap, so word wrapping becomes truncation at the tail.
    const LineBreakMode lineBreak = entry.style.numberOfLines == 1 && entry.style.lineBreak == kLineBreakByWordWrapping
                                        ? kLineBreakByTruncatingTail
                                        : entry.style.lineBreak;
    const Size used = stringSizeWithFont(entry.text, scaled, {entry.box.width * scale, height}, lineBreak);
    const int width = pixels(entry.box.width, scale);
    // The texture holds only the rows the text uses, at least one: text 61.2 pixels tall gives 62
    // rows.
    const int rows = std::max(1, static_cast<int>(std::ceil(std::min(used.height, height))));
    LMRef<BitmapContext> context =
        BitmapContext::create(nullptr, width, rows, 8, 0, ColorModel::RGB, kImageAlphaPremultipliedLast);
    if (!context)
        return;
    const Color& c = entry.style.color;
    context->setFillColor(c.red, c.green, c.blue, c.alpha);
    if (!drawStringInRect(*context, entry.text, RectMake(0, 0, width, rows), scaled, lineBreak, entry.style.alignment))
        return;
    entry.texture.upload(width, rows, context->data(), true);
    // Converted back to points: 62 rows at 2 pixels a point answer 31 points tall.
    entry.usedSize = {std::min(used.width, static_cast<double>(width)) / scale, rows / scale};
}

const GLTexture& ViewTextures::white()
{
    // Uploaded once, at the first call.
    if (white_.empty()) {
        const uint8_t pixel[4] = {255, 255, 255, 255};
        white_.upload(1, 1, pixel, false);
    }
    return white_;
}

const GLTexture& ViewTextures::disc()
{
    constexpr int kSize = 64;
    if (!disc_.empty())
        return disc_;
    std::vector<uint8_t> rgba(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double d = std::hypot(x + 0.5 - kSize / 2.0, y + 0.5 - kSize / 2.0);
            // Pixels within 31 of the centre are fully covered, and the edge ramps over one pixel:
            // a pixel centre 31.5 away gets half, 127.
            const auto coverage = static_cast<uint8_t>(std::clamp(kSize / 2.0 - d, 0.0, 1.0) * 255);
            // All four bytes take the coverage, so the disc is white with premultiplied alpha.
            std::fill_n(rgba.begin() + (y * kSize + x) * 4, 4, coverage);
        }
    }
    disc_.upload(kSize, kSize, rgba.data(), true);
    return disc_;
}

void ViewTextures::endFrame()
{
    // Image textures move to the spare list before their entries are erased. The trim below keeps
    // at most as many spares as images in use, dropping the oldest: with 5 images in use and 8
    // spares, the first 3 go.
    dropUnused(images_, [this](ImageEntry& entry) { spareImageTextures_.push_back(std::move(entry.texture)); });
    dropUnused(texts_, [](TextEntry&) {});
    // Older spares go first.
    if (spareImageTextures_.size() > images_.size())
        spareImageTextures_.erase(spareImageTextures_.begin(),
                                  spareImageTextures_.end() - static_cast<std::ptrdiff_t>(images_.size()));
}

void ViewTextures::clear()
{
    images_.clear();
    texts_.clear();
    imageRows_ = {};
    spareImageTextures_.clear();
    white_ = GLTexture();
    disc_ = GLTexture();
}
