#pragma once
// Character maps and bitmap fonts written into a temporary folder: every cell or glyph a flat
// colour, so that drawn pixels name the character they came from.

#include "GLTestFixture.h"
#include "TestSupport.h"

#include "textures/LMTextureCache.h"

#include "image/Image.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Opaque colours, one per cell or glyph, in order.
inline const std::vector<PixelRGBA> kCellColours = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255},
};

class LabelFixture : public GLTestFixture {
protected:
    void TearDown() override
    {
        LMTextureCache::purgeSharedTextureCache();
        std::filesystem::remove_all(directory_);
        GLTestFixture::TearDown();
    }

    // A map of `columns` × `rows` cells of cellWidth × cellHeight; cell k has colour
    // kCellColours[k % 6].
    std::string writeCharMap(const std::string& name, int columns, int rows, int cellWidth, int cellHeight)
    {
        const int width = columns * cellWidth, height = rows * cellHeight;
        std::vector<uint8_t> pixels;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const PixelRGBA p = kCellColours[static_cast<size_t>((y / cellHeight) * columns + x / cellWidth) % 6];
                pixels.insert(pixels.end(), {p.r, p.g, p.b, p.a});
            }
        }
        LMRef<Image> image = Image::imageWithPixels(width, height, 8, 32, static_cast<size_t>(width) * 4,
                                                    ColorModel::RGB, kImageAlphaPremultipliedLast, std::move(pixels));
        return write(name, image.get());
    }

    std::string writeText(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(directory_);
        const std::string path = directory_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A font of six 8 × 8 glyphs in one 48 × 8 page (colours as kCellColours): A V a b x y, all
    // advancing 8, y shifted right by 1; line height 32; A–V kerned by −2.
    std::string writeFont(const std::string& extraLines = {})
    {
        writeCharMap("font.png", 6, 1, 8, 8);
        std::string text = "info face=\"Test\" size=8\n"
                           "common lineHeight=32 base=26 scaleW=48 scaleH=8 pages=1 packed=0\n"
                           "page id=0 file=\"font.png\"\n"
                           "chars count=6\n";
        const char codes[] = {'A', 'V', 'a', 'b', 'x', 'y'};
        for (int i = 0; i < 6; ++i) {
            text += lmFormat("char id=%d x=%d y=0 width=8 height=8 xoffset=%d yoffset=0 xadvance=8 page=0 chnl=15\n",
                             codes[i], i * 8, codes[i] == 'y' ? 1 : 0);
        }
        text += "kernings count=1\nkerning first=65 second=86 amount=-2\n" + extraLines;
        return writeText("font.fnt", text);
    }

    std::string directory_ = uniqueTempPath("label-test");

private:
    std::string write(const std::string& name, const Image* image)
    {
        std::filesystem::create_directories(directory_);
        const std::string path = directory_ + "/" + name;
        EXPECT_TRUE(image->writePNGToFile(path));
        return path;
    }
};
