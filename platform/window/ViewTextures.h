#pragma once
// The textures the window draws views with: one per image (uploaded once) and one per piece of
// text (rasterised with FreeType when the text, font, colour or box changed, never otherwise).
// What a frame did not use is freed at its end, but for the storage of as many let-go pictures as
// are in use: the next pictures go into it. The driver allocates a picture's storage aligned, and
// storage freed in a grid's scrolling (thumbnails come and go every frame) would leave holes in
// the heap that the next aligned allocation does not fit. Lives with the window's context:
// textures are made, used and freed with that context current.

#include "GLTexture.h"
#include "image/Image.h"
#include "text/Font.h"
#include "text/StringDrawing.h"
#include "ui/Color.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// What a piece of text looks like; compared field by field to see whether it must be redrawn.
struct TextStyle {
    const Font* font = nullptr;
    Color color;
    TextAlignment alignment = kTextAlignmentLeft;
    LineBreakMode lineBreak = kLineBreakByTruncatingTail;
    int64_t numberOfLines = 1;  // 0: as many as the box holds
};

class ViewTextures {
public:
    // The picture's texture, rows top first.
    const GLTexture& image(const Image& image);

    // The text laid out in a box of `box` points, drawn at `pixelsPerPoint` pixels per point, rows
    // top first. `owner` and `slot` name the piece of text (a view and which of its texts).
    // The texture is as wide as the box and holds only the lines used: `usedSize` answers
    // the text's width and the lines' height in points.
    const GLTexture& text(const void* owner, int slot, const std::string& text, const TextStyle& style,
                          const Size& box, double pixelsPerPoint, Size& usedSize);

    // One opaque white pixel: plain colour fills tint it.
    const GLTexture& white();
    // A white disc with a soft edge (slider thumbs, switch knobs, page dots).
    const GLTexture& disc();

    // Frees the textures the frame since the last call did not use.
    void endFrame();
    void clear();

    size_t textRasterisations() const { return textRasterisations_; }
    // Pictures that needed new texture storage rather than one let go before.
    size_t imageStorageAllocations() const { return imageStorageAllocations_; }

private:
    struct ImageEntry {
        LMRef<const Image> image;  // keeps the address from being reused while cached
        GLTexture texture;
        bool used = false;
    };
    struct TextKey {
        const void* owner;
        int slot;
        friend bool operator==(const TextKey&, const TextKey&) = default;
    };
    struct TextKeyHash {
        size_t operator()(const TextKey& key) const
        {
            return std::hash<const void*>()(key.owner) ^ (static_cast<size_t>(key.slot) * 0x9E3779B97F4A7C15ull);
        }
    };
    struct TextEntry {
        std::string text;
        TextStyle style;
        LMRef<const Font> scaledFont;
        Size box;
        double pixelsPerPoint = 0;
        Size usedSize;
        GLTexture texture;
        bool used = false;
    };

    bool sameText(const TextEntry& entry, const std::string& text, const TextStyle& style, const Size& box,
                  double pixelsPerPoint) const;
    void rasterise(TextEntry& entry);
    // A let-go texture whose storage holds a picture of that size, else a new one.
    GLTexture spareTexture(int width, int height);

    std::unordered_map<const Image*, ImageEntry> images_;
    std::unordered_map<TextKey, TextEntry, TextKeyHash> texts_;
    std::vector<uint8_t> imageRows_;  // an image's pixels on their way to its texture, kept for the next one
    std::vector<GLTexture> spareImageTextures_;
    GLTexture white_;
    GLTexture disc_;
    size_t textRasterisations_ = 0;
    size_t imageStorageAllocations_ = 0;
};
