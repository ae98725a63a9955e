// Draws the frame-rate label's character map: one 16 × 24 cell per character from "." (code 46)
// to "9", white figures on transparent, as seven-segment digits so that they read at any size.
// Usage: make_fps_images OUTPUT.png
#include "image/Image.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kCellWidth = 16;
constexpr int kCellHeight = 24;
constexpr char kFirst = '.';
constexpr char kLast = '9';

struct Box {
    int x0, y0, x1, y1;  // inclusive, y down
};

// Segments a..g: top, top right, bottom right, bottom, bottom left, top left, middle.
constexpr Box kSegments[7] = {{4, 2, 11, 3}, {10, 2, 11, 11}, {10, 12, 11, 21}, {4, 20, 11, 21},
                              {4, 12, 5, 21}, {4, 2, 5, 11},   {4, 11, 11, 12}};
// Bit s set: segment s lit, for 0..9.
constexpr uint8_t kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
constexpr Box kDot{7, 19, 8, 21};
constexpr Box kSlashSteps[4] = {{10, 2, 11, 6}, {8, 7, 9, 11}, {6, 12, 7, 16}, {4, 17, 5, 21}};

void fill(std::vector<uint8_t>& pixels, int width, int cellX, const Box& box)
{
    for (int y = box.y0; y <= box.y1; ++y) {
        for (int x = box.x0; x <= box.x1; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + cellX + x) * 4];
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    }
}

void drawCharacter(std::vector<uint8_t>& pixels, int width, int cellX, char c)
{
    if (c == '.') {
        fill(pixels, width, cellX, kDot);
    } else if (c == '/') {
        for (const Box& step : kSlashSteps)
            fill(pixels, width, cellX, step);
    } else {
        for (int s = 0; s < 7; ++s) {
            if (kDigits[c - '0'] & (1 << s))
                fill(pixels, width, cellX, kSegments[s]);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    constexpr int kCount = kLast - kFirst + 1;
    constexpr int kWidth = kCount * kCellWidth;
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kCellHeight * 4, 0);
    for (int i = 0; i < kCount; ++i)
        drawCharacter(pixels, kWidth, i * kCellWidth, static_cast<char>(kFirst + i));
    LMRef<Image> image = Image::imageWithPixels(kWidth, kCellHeight, 8, 32, kWidth * 4, ColorModel::RGB,
                                                kImageAlphaLast, std::move(pixels));
    if (!image || !image->writePNGToFile(argv[1])) {
        std::fprintf(stderr, "make_fps_images: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
