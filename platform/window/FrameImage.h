#pragma once
// One presented frame as 8-bit RGBA pixels, for tests, screenshots and the window's copy.

#include <cstdint>
#include <string>
#include <vector>

// Rows are kept in GL order (bottom row first), as they are read from a framebuffer.
struct FrameImage {
    struct Pixel {
        uint8_t r = 0, g = 0, b = 0, a = 0;
        friend bool operator==(const Pixel&, const Pixel&) = default;
    };

    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
    // (0, 0) is the bottom-left pixel. Not bounds-checked.
    const Pixel& pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Sizes the pixel store, reusing its capacity (no allocation when the size is unchanged).
    void resize(int w, int h);

    // Writes a PNG with the top row first, as image viewers expect, through writeFileAtomically.
    // Logs and answers false on failure.
    [[nodiscard]] bool writePNG(const std::string& path) const;
};
