#pragma once
// A current OpenGL ES 1.1 context drawing into an RGBA8 framebuffer object, for tests that
// render and read pixels back.

#include "gl/GLContext.h"
#include "gl/GLES.h"
#include "gl/OffscreenFramebuffer.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <optional>
#include <vector>

struct RGBA {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const RGBA&, const RGBA&) = default;
};
std::ostream& operator<<(std::ostream& out, const RGBA& pixel);

class GLTestFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    void SetUp() override;
    void TearDown() override;

    // Reads one pixel; (0, 0) is the bottom-left pixel, as GL counts.
    RGBA pixelAt(int x, int y) const;
    // All pixels, bottom row first.
    std::vector<RGBA> readPixels() const;
    // Orthographic projection over the framebuffer in pixels, identity model-view.
    void setPixelProjection() const;
    // The GL state the engine keeps between nodes: 2D textures on, premultiplied blending
    // { GL_ONE, GL_ONE_MINUS_SRC_ALPHA }, vertex, colour and texture-coordinate arrays enabled.
    void setEngineDrawState() const;

    LMRef<GLContext> context_;
    std::optional<OffscreenFramebuffer> framebuffer_;
};
