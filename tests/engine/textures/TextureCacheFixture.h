/*
 * Helpers that draw solid-colour test images: one fills every pixel of a width × height image with
 * the same colour and writes it as a PNG into a folder, and one builds a 1×1 image in memory. Both
 * pack 8-bit channels four bytes to a pixel.
 */
#pragma once
// Image files in a temporary folder for texture-cache tests, and a fresh cache per test.

#include "textures/LMTextureCache.h"

#include "image/Image.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>

inline std::string writeSolidPNG(const std::string& directory, const std::string& name, PixelRGBA pixel,
                                 int width = 4, int height = 4)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; i++)
        pixels.insert(pixels.end(), {pixel.r, pixel.g, pixel.b, pixel.a});
    // The row stride is width * 4 because each pixel takes four 8-bit bytes, 32 bits in all, so
    // the default 4×4 image has 16-byte rows.
    LMRef<Image> image = Image::imageWithPixels(width, height, 8, 32, width * 4, ColorModel::RGB,
                                                kImageAlphaNoneSkipLast, std::move(pixels));
    std::filesystem::create_directories(directory);
    const std::string path = directory + "/" + name;
    // A failed write counts as a test failure, but the path is still returned.
    EXPECT_TRUE(image->writePNGToFile(path));
    return path;
}

inline LMRef<Image> solidImage(PixelRGBA pixel)
{
    return Image::imageWithPixels(1, 1, 8, 32, 4, ColorModel::RGB, kImageAlphaNoneSkipLast,
                                  {pixel.r, pixel.g, pixel.b, pixel.a});
}
