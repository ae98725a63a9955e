#pragma once
// Textures for sprite tests: solid or two-coloured pictures through the image path (premultiplied
// when they have alpha) or raw straight-alpha pixels.

#include "textures/LMTexture2D.h"

#include "image/Image.h"

#include <cstdint>
#include <vector>

// A picture whose left half is `left` and right half `right` (bytes R, G, B, A, premultiplied);
// the texture holds it top row first in a power-of-two texture, with premultiplied alpha.
inline LMRef<Image> twoColourImage(int width, int height, PixelRGBA left, PixelRGBA right)
{
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const PixelRGBA p = x < width / 2 ? left : right;
            pixels.insert(pixels.end(), {p.r, p.g, p.b, p.a});
        }
    }
    return Image::imageWithPixels(width, height, 8, 32, static_cast<size_t>(width) * 4, ColorModel::RGB,
                                  kImageAlphaPremultipliedLast, std::move(pixels));
}

inline LMRef<LMTexture2D> premultipliedTexture(int width, int height, PixelRGBA left, PixelRGBA right)
{
    return LMTexture2D::textureWithImage(twoColourImage(width, height, left, right).get());
}

// Straight alpha: the raw upload path does not premultiply.
inline LMRef<LMTexture2D> straightTexture(int width, int height, PixelRGBA pixel)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {pixel.r, pixel.g, pixel.b, pixel.a});
    return LMTexture2D::textureWithData(pixels.data(), kLMPixelFormatRGBA8888, static_cast<uint64_t>(width),
                                        static_cast<uint64_t>(height), SizeMake(width, height));
}
