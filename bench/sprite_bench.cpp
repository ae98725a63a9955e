// What drawing sprites costs: a hand-written GLES 1.1 loop, sprite batch nodes and sprites that
// draw themselves, for 1 000, 10 000 and 50 000 moving sprites of 8 and 16 pixels, into a 320 x 480
// off-screen framebuffer with glFinish after every frame.
//
//   sprite_bench [--frames N] [--sprites N]
//
// --sprites runs only that many sprites per case (for profiling one size under a slow tool).
// Per case: the median wall time of a frame, its ratio to the hand-written loop, the engine's own
// CPU time per frame (median of the thread's CPU time), and heap allocations and page faults per
// frame. The engine's time is moving every sprite (setPosition) and computing what it draws:
// every descendant's updateTransform for batch nodes, every sprite's node-to-parent transform for
// self-drawn ones, the quads (or matrices) for the hand-written loops; those passes run on their
// own before the draw, so the draw finds nothing left to compute. Without --frames each case runs
// for about 1.5 seconds.
//
// The "reads only" row is the batch node's sprites with no engine work at all: its update reads,
// for each sprite, the two things a batch-drawn move must reach, the node's position and the
// sprite's dirty mark, and sums them. Its engine time is what reaching every sprite's memory
// costs between two frames, the floor under the batch node's.
//
// Besides the batched hand-written loop, two hand-written rows make one draw call per sprite:
// "per-draw" from one buffer, "draw+matrix" also under each sprite's own pushed model-view matrix.
// They are the floor for self-drawn sprites: what the driver charges for a draw call, and for the
// matrix change a node's visit makes, whatever the engine does around them.
//
// Before timing, one frame of each case is drawn from the same positions; every picture must
// agree with the batched hand-written loop's within a few levels, or the benchmark stops.

#include "Median.h"
#include "ThreadCpuTime.h"
#include "AllocationCounter.h"
#include "nodes/LMNode.h"
#include "sprites/LMSprite.h"
#include "sprites/LMSpriteBatchNode.h"
#include "support/lmAffineTransform.h"
#include "support/lmQuadIndices.h"
#include "textures/LMTexture2D.h"
#include "textures/LMTextureAtlas.h"

#include "foundation/HeapTuning.h"
#include "gl/GLContext.h"
#include "gl/GLES.h"
#include "gl/OffscreenFramebuffer.h"
#include "image/Image.h"

#include <sys/resource.h>
#include <ctime>
#include <optional>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 480;
constexpr int kMaxLevelDifference = 4;
constexpr double kSecondsPerCase = 1.5;
constexpr int kMinFrames = 10;
constexpr int kMaxFrames = 300;
// Quads one 16-bit index buffer can address; more sprites take several batch nodes or draws.
constexpr size_t kQuadsPerDraw = LMTextureAtlas::kQuadsPerDraw;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Sprite centres moving a whole number of pixels per frame from a quarter-pixel start, so no
// corner ever lies on a pixel centre and the three ways of drawing cover the same pixels.
class Movers {
public:
    Movers(size_t count, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1), speed(1, 2), sign(0, 1);
        movers_.resize(count);
        for (Mover& m : movers_) {
            m.x = static_cast<float>(x(random)) + 0.25f;
            m.y = static_cast<float>(y(random)) + 0.25f;
            m.vx = static_cast<float>(speed(random) * (sign(random) ? 1 : -1));
            m.vy = static_cast<float>(speed(random) * (sign(random) ? 1 : -1));
        }
    }

    void step()
    {
        for (Mover& m : movers_) {
            m.x = bounce(m.x, m.vx, kWidth);
            m.y = bounce(m.y, m.vy, kHeight);
        }
    }

    size_t size() const { return movers_.size(); }
    float x(size_t i) const { return movers_[i].x; }
    float y(size_t i) const { return movers_[i].y; }

private:
    struct Mover {
        float x, y, vx, vy;
    };

    static float bounce(float position, float& velocity, int limit)
    {
        position += velocity;
        if (position < 0 || position > static_cast<float>(limit)) {
            velocity = -velocity;
            position += 2 * velocity;
        }
        return position;
    }

    std::vector<Mover> movers_;
};

// One way of drawing the sprites. `update` is the per-frame CPU work before the draw.
class Case {
public:
    virtual ~Case() = default;
    virtual void update(const Movers& movers) = 0;
    virtual void draw() = 0;
};

// What an application would write by hand: one quad array in a GL buffer, drawn in one of three
// ways (see HandWrittenLoop::Draws).
class HandWrittenLoop : public Case {
public:
    enum class Draws {
        // Indexed draws of up to kQuadsPerDraw quads each: the least GL work for the picture.
        batched,
        // One draw per sprite from the same buffer: the least any one-draw-per-sprite way costs.
        perSprite,
        // One draw per sprite under its own model-view matrix, pushed and popped, with its quad
        // in its own coordinates: the least a sprite that draws itself under its node's
        // transform can cost.
        perSpriteWithMatrix,
    };

    HandWrittenLoop(const LMTexture2D& texture, size_t count, float size, Draws draws)
        : texture_(texture.name()), half_(size / 2), draws_(draws)
    {
        quads_.resize(count);
        const float u = size / static_cast<float>(texture.pixelsWide());
        const float v = size / static_cast<float>(texture.pixelsHigh());
        for (lmV3F_C4B_T2F_Quad& q : quads_) {
            q.tl = {{}, {255, 255, 255, 255}, {0, 0}};
            q.bl = {{}, {255, 255, 255, 255}, {0, v}};
            q.tr = {{}, {255, 255, 255, 255}, {u, 0}};
            q.br = {{}, {255, 255, 255, 255}, {u, v}};
        }
        glGenBuffers(2, buffers_);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(lmV3F_C4B_T2F_Quad)), nullptr,
                     GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        if (draws_ == Draws::batched)
            loadIndices();
        if (draws_ == Draws::perSpriteWithMatrix) {
            // The quads stay put around their own origin; only the matrices move.
            for (lmV3F_C4B_T2F_Quad& q : quads_)
                placeQuad(q, 0, 0);
            upload();
            matrices_.resize(count * 16);
        }
    }

    ~HandWrittenLoop() override { glDeleteBuffers(2, buffers_); }

    void update(const Movers& movers) override
    {
        for (size_t i = 0; i < quads_.size(); ++i) {
            if (draws_ == Draws::perSpriteWithMatrix)
                lmAffineToGL(AffineTransformMakeTranslation(movers.x(i), movers.y(i)), &matrices_[i * 16]);
            else
                placeQuad(quads_[i], movers.x(i), movers.y(i));
        }
    }

    void draw() override
    {
        glBindTexture(GL_TEXTURE_2D, texture_);
        if (draws_ != Draws::perSpriteWithMatrix)
            upload();
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        if (draws_ == Draws::batched) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
            for (size_t first = 0; first < quads_.size(); first += kQuadsPerDraw) {
                pointArraysAt(first);
                const size_t count = std::min(kQuadsPerDraw, quads_.size() - first);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT, nullptr);
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        } else {
            pointArraysAt(0);
            for (size_t i = 0; i < quads_.size(); ++i)
                drawSprite(i);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

private:
    void placeQuad(lmV3F_C4B_T2F_Quad& q, float x, float y) const
    {
        const float x1 = x - half_, y1 = y - half_, x2 = x + half_, y2 = y + half_;
        q.tl.vertices = {x1, y2, 0};
        q.bl.vertices = {x1, y1, 0};
        q.tr.vertices = {x2, y2, 0};
        q.br.vertices = {x2, y1, 0};
    }

    void upload() const
    {
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(quads_.size() * sizeof(lmV3F_C4B_T2F_Quad)),
                        quads_.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    void loadIndices() const
    {
        std::vector<GLushort> indices(kQuadsPerDraw * kLMIndicesPerQuad);
        lmFillQuadIndices(indices.data(), kQuadsPerDraw);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                     indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    // The arrays read from quad `first` on, in the bound buffer.
    static void pointArraysAt(size_t first)
    {
        constexpr GLsizei kStride = sizeof(lmV3F_C4B_T2F);
        const auto* base = reinterpret_cast<const GLubyte*>(first * sizeof(lmV3F_C4B_T2F_Quad));
        glVertexPointer(3, GL_FLOAT, kStride, base + offsetof(lmV3F_C4B_T2F, vertices));
        glColorPointer(4, GL_UNSIGNED_BYTE, kStride, base + offsetof(lmV3F_C4B_T2F, colors));
        glTexCoordPointer(2, GL_FLOAT, kStride, base + offsetof(lmV3F_C4B_T2F, texCoords));
    }

    void drawSprite(size_t i) const
    {
        const auto first = static_cast<GLint>(i * 4);
        if (draws_ == Draws::perSprite) {
            glDrawArrays(GL_TRIANGLE_STRIP, first, 4);
            return;
        }
        glPushMatrix();
        glMultMatrixf(&matrices_[i * 16]);
        glDrawArrays(GL_TRIANGLE_STRIP, first, 4);
        glPopMatrix();
    }

    GLuint texture_;
    float half_;
    Draws draws_;
    std::vector<lmV3F_C4B_T2F_Quad> quads_;
    std::vector<GLfloat> matrices_;
    GLuint buffers_[2] = {0, 0};
};

// Sprites under a root node, through batch nodes or drawing themselves.
class EngineSprites : public Case {
public:
    enum class Mode {
        batched,
        selfDrawn,
        // Batched sprites whose update only reads them (see the "reads only" row).
        readsOnly,
    };

    EngineSprites(LMTexture2D* texture, size_t count, float size, Mode mode) : mode_(mode)
    {
        const auto start = Clock::now();
        const bool batched = mode != Mode::selfDrawn;
        const size_t batches = batched ? (count + kQuadsPerDraw - 1) / kQuadsPerDraw : 0;
        for (size_t b = 0; b < batches; ++b) {
            batches_.push_back(LMSpriteBatchNode::batchNodeWithTexture(texture));
            root_->addChild(batches_.back().get());
        }
        sprites_.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            sprites_.push_back(LMSprite::spriteWithTexture(texture, RectMake(0, 0, size, size)));
            LMNode* parent = batched ? static_cast<LMNode*>(batches_[i * batches / count].get()) : root_.get();
            parent->addChild(sprites_.back().get());
        }
        setUpMilliseconds_ = millisecondsSince(start);
    }

    void update(const Movers& movers) override
    {
        if (mode_ == Mode::readsOnly) {
            double sum = 0;
            for (const LMRef<LMSprite>& sprite : sprites_)
                sum += sprite->position().x + (sprite->dirty() ? 1 : 0);
            sink_ = sum;
            return;
        }
        for (size_t i = 0; i < sprites_.size(); ++i)
            sprites_[i]->setPosition(PointMake(movers.x(i), movers.y(i)));
        if (mode_ == Mode::selfDrawn) {
            for (const LMRef<LMSprite>& sprite : sprites_)
                sprite->nodeToParentTransform();
            return;
        }
        for (const LMRef<LMSpriteBatchNode>& batch : batches_) {
            for (LMObject* descendant : *batch->descendants())
                static_cast<LMSprite*>(descendant)->updateTransform();
        }
    }

    void draw() override { root_->visit(); }

    double setUpMilliseconds() const { return setUpMilliseconds_; }

private:
    Mode mode_;
    volatile double sink_ = 0;
    LMRef<LMNode> root_ = LMNode::node();
    std::vector<LMRef<LMSpriteBatchNode>> batches_;
    std::vector<LMRef<LMSprite>> sprites_;
    double setUpMilliseconds_ = 0;
};

// By EngineSprites::Mode.
constexpr const char* kEngineRowNames[] = {"batch node", "self-drawn", "reads only"};

// Premultiplied 32 x 32 picture with a few edges, so a misplaced texel shows.
LMRef<LMTexture2D> makeTexture()
{
    constexpr int kSide = 32;
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const uint8_t a = (x + y) % 7 == 0 ? 128 : 255;
            const uint8_t r = static_cast<uint8_t>((x * 8) * a / 255), g = static_cast<uint8_t>((y * 8) * a / 255);
            pixels.insert(pixels.end(), {r, g, static_cast<uint8_t>(x < y ? a : 0), a});
        }
    }
    const LMRef<Image> image = Image::imageWithPixels(kSide, kSide, 8, 32, kSide * 4, ColorModel::RGB,
                                                      kImageAlphaPremultipliedLast, std::move(pixels));
    return LMTexture2D::textureWithImage(image.get());
}

// A colour framebuffer of the screen's size with a pixel projection and the engine's draw state.
class Target {
public:
    bool open()
    {
        context_ = GLContext::create();
        if (!context_ || !context_->makeCurrent())
            return false;
        framebuffer_.emplace(kWidth, kHeight);
        if (!framebuffer_->isComplete())
            return false;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, kWidth, 0, kHeight, -1024, 1024);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glClearColor(0.1f, 0.1f, 0.1f, 1);
        return true;
    }

    ~Target()
    {
        if (!context_)
            return;
        framebuffer_.reset();
        GLContext::clearCurrent();
    }

    std::vector<uint8_t> picture() const
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth * kHeight * 4));
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

private:
    LMRef<GLContext> context_;
    std::optional<OffscreenFramebuffer> framebuffer_;
};

void drawFrame(Case& c, const Movers& movers)
{
    glClear(GL_COLOR_BUFFER_BIT);
    c.update(movers);
    c.draw();
    glFinish();
}

int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

struct Timing {
    double msPerFrame = 0;
    double engineMs = 0;
    double allocations = 0;
    double faults = 0;
};

// Runs `frames` frames (0: as many as fit the time per case) after a short warm-up.
Timing time(Case& c, size_t count, int frames)
{
    Movers movers(count, 7);
    const auto warmUp = Clock::now();
    for (int i = 0; i < 3; ++i) {
        movers.step();
        drawFrame(c, movers);
    }
    if (frames == 0) {
        const double estimate = millisecondsSince(warmUp) / 3;
        frames = std::clamp(static_cast<int>(kSecondsPerCase * 1000 / estimate), kMinFrames, kMaxFrames);
    }

    std::vector<double> wall, engine;
    const long faultsBefore = minorFaults();
    AllocationCounter::start();
    for (int i = 0; i < frames; ++i) {
        movers.step();
        glClear(GL_COLOR_BUFFER_BIT);
        const auto start = Clock::now();
        const double cpuStart = threadCpuMilliseconds();
        c.update(movers);
        engine.push_back(threadCpuMilliseconds() - cpuStart);
        c.draw();
        glFinish();
        wall.push_back(millisecondsSince(start));
    }
    const uint64_t allocations = AllocationCounter::stop();
    Timing t;
    t.msPerFrame = median(wall);
    t.engineMs = median(engine);
    t.allocations = static_cast<double>(allocations) / frames;
    t.faults = static_cast<double>(minorFaults() - faultsBefore) / frames;
    return t;
}

struct HandWrittenRow {
    const char* name;
    HandWrittenLoop::Draws draws;
};
constexpr HandWrittenRow kHandWrittenRows[] = {
    {"hand-written", HandWrittenLoop::Draws::batched},
    {"per-draw", HandWrittenLoop::Draws::perSprite},
    {"draw+matrix", HandWrittenLoop::Draws::perSpriteWithMatrix},
};

// Every case drawn once from the same positions; false when a picture differs from the batched
// hand-written loop's, or when that loop draws nothing (blank pictures would agree too).
bool picturesAgree(Target& target, LMTexture2D* texture, size_t count, float size)
{
    Movers movers(count, 11);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<uint8_t> blank = target.picture();
    std::vector<uint8_t> reference;
    const auto agrees = [&](Case& c, const char* name) {
        drawFrame(c, movers);
        if (reference.empty()) {
            reference = target.picture();
            if (largestDifference(reference, blank) != 0)
                return true;
            std::fprintf(stderr, "sprite_bench: the hand-written loop drew nothing\n");
            return false;
        }
        const int difference = largestDifference(reference, target.picture());
        if (difference <= kMaxLevelDifference)
            return true;
        std::fprintf(stderr, "sprite_bench: %s differs from the hand-written loop by %d levels\n", name, difference);
        return false;
    };
    for (const HandWrittenRow& row : kHandWrittenRows) {
        HandWrittenLoop raw(*texture, count, size, row.draws);
        if (!agrees(raw, row.name))
            return false;
    }
    for (const auto mode : {EngineSprites::Mode::batched, EngineSprites::Mode::selfDrawn}) {
        EngineSprites sprites(texture, count, size, mode);
        if (!agrees(sprites, kEngineRowNames[static_cast<int>(mode)]))
            return false;
    }
    return true;
}

void printRow(const char* name, size_t count, float size, const Timing& t, double rawMs, double setUpMs)
{
    std::printf("%-12s %7zu %5.0f %9.3f %6.2f %9.3f %8.1f %8.1f", name, count, size, t.msPerFrame,
                t.msPerFrame / rawMs, t.engineMs, t.allocations, t.faults);
    if (setUpMs >= 0)
        std::printf(" %9.1f", setUpMs);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemoryInProcess();
    int frames = 0;
    std::vector<size_t> counts = {1000, 10000, 50000};
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--sprites") == 0)
            counts = {static_cast<size_t>(std::max(1, std::atoi(argv[++i])))};
    }

    Target target;
    if (!target.open()) {
        std::fprintf(stderr, "sprite_bench: no OpenGL ES 1.1 framebuffer\n");
        return 1;
    }
    const LMRef<LMTexture2D> texture = makeTexture();
    const float sizes[] = {8, 16};
    for (const float size : sizes) {
        if (!picturesAgree(target, texture.get(), 2000, size))
            return 1;
    }
    std::printf("pictures agree within %d levels\n", kMaxLevelDifference);

    std::printf("%-12s %7s %5s %9s %6s %9s %8s %8s %9s\n", "case", "sprites", "quad", "ms/frame", "ratio",
                "engine ms", "allocs", "faults", "setup ms");
    for (const float size : sizes) {
        for (const size_t count : counts) {
            double rawMs = 0;
            for (const HandWrittenRow& row : kHandWrittenRows) {
                HandWrittenLoop raw(*texture, count, size, row.draws);
                const Timing t = time(raw, count, frames);
                if (row.draws == HandWrittenLoop::Draws::batched)
                    rawMs = t.msPerFrame;
                printRow(row.name, count, size, t, rawMs, -1);
            }
            for (const auto mode : {EngineSprites::Mode::batched, EngineSprites::Mode::readsOnly,
                                    EngineSprites::Mode::selfDrawn}) {
                EngineSprites sprites(texture.get(), count, size, mode);
                printRow(kEngineRowNames[static_cast<int>(mode)], count, size, time(sprites, count, frames), rawMs,
                         sprites.setUpMilliseconds());
            }
        }
    }
    return 0;
}
