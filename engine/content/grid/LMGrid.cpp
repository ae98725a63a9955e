/*
 * Grid meshes that redirect a node's drawing into a texture and then draw that texture back
 * through a movable mesh. LMGridBase owns the texture, the grabber and the projection switching.
 * beforeDraw sets a window-sized orthographic view and starts capture; afterDraw ends capture,
 * sets up the perspective view with device orientation and the target's camera, and calls the
 * subclass blit. LMGrid3D builds one vertex per grid point, shared by neighbouring cells, while
 * LMTiledGrid3D builds four corners per cell. Both keep a copy of the vertices as the original
 * pose, and 16-bit indices bound the grid size.
 */
#include "content/grid/LMGrid.h"

#include "director/EAGLView.h"
#include "director/LMDirector.h"
#include "director/lmGLMatrix.h"
#include "nodes/LMCamera.h"
#include "nodes/LMNode.h"
#include "nodes/lmClassName.h"

#include "Log.h"
#include "foundation/VisibleChanges.h"

#include <cinttypes>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

constexpr const char* kAbstractText = "GridBase: Abstract class needs implementation";
// The count of distinct GLushort index values; fitsIndices keeps each mesh's vertex count at or
// below it.
constexpr int64_t kMaxIndexedVertices = 65536;

// Frees the calloc buffer in initWithSize(gridSize) on every path out of its block.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

// --- LMGridBase ---------------------------------------------------------------------------------

bool LMGridBase::initWithSize(lmGridSize gridSize, LMTexture2D* texture, bool flippedTexture)
{
    // fitsIndices dispatches to the subclass here because init runs on an already constructed
    // object; the base version accepts any size.
    if (!texture || gridSize.x < 1 || gridSize.y < 1 || !fitsIndices(gridSize))
        return false;
    active_ = false;
    reuseGrid_ = 0;
    gridSize_ = gridSize;
    texture_ = LMRef<LMTexture2D>(texture);
    isTextureFlipped_ = flippedTexture;
    Size size = texture->contentSizeInPixels();
    // Example: a 480 x 320 pixel content size on a 16 x 10 grid gives a step of 30 x 32 pixels per
    // cell.
    step_ = PointMake(size.width / static_cast<double>(gridSize.x), size.height / static_cast<double>(gridSize.y));
    // The texture is attached once here; later frames only switch the grabber's framebuffer on and
    // off.
    grabber_ = LMGrabber::grabber();
    grabber_->grab(texture);
    // Dispatches to the subclass mesh builder, which also records the original vertices; the base
    // version only asserts.
    calculateVertexPoints();
    return true;
}

bool LMGridBase::initWithSize(lmGridSize gridSize)
{
    LMDirector* director = LMDirector::sharedDirector();
    Size size = director->winSizeInPixels();
    // Example: a 480 x 320 window gives a 512 x 512 texture. The window size is passed as the
    // content size, so step and texture coordinates cover only the used part.
    uint64_t width = lmNextPowerOfTwo(static_cast<uint64_t>(size.width));
    uint64_t height = lmNextPowerOfTwo(static_cast<uint64_t>(size.height));
    EAGLView* view = director->openGLView();
    // Matches the view's 16-bit colour format when it uses one; otherwise, or when there is no
    // view, 32-bit RGBA is used.
    lmPixelFormat format = view && view->pixelFormat() == kEAGLColorFormatRGB565 ? kLMPixelFormatRGB565
                                                                                  : kLMPixelFormatRGBA8888;
    LMRef<LMTexture2D> texture;
    {
        // Four bytes per pixel covers either format, and calloc gives a zeroed starting picture.
        std::unique_ptr<void, FreeDeleter> data(std::calloc(width * height, 4));
        if (!data)
            return false;
        texture = LMTexture2D::textureWithData(data.get(), format, width, height, size);
    }
    if (!texture)
        return false;
    return initWithSize(gridSize, texture.get(), false);
}

LMGridBase::~LMGridBase()
{
    // Only a grid that was drawing has changed the projection.
    if (active_)
        setActive(false);
}

bool LMGridBase::fitsIndices(lmGridSize) const
{
    return true;
}

std::string LMGridBase::description() const
{
    // Prints the class name, the object address as hex padded to eight digits, and the grid size,
    // for example 16x10.
    return lmFormat("<%s = %08" PRIXPTR " | Dimensions = %" PRId64 "x%" PRId64 ">", lmClassName(*this).c_str(),
                    reinterpret_cast<uintptr_t>(this), gridSize_.x, gridSize_.y);
}

void LMGridBase::setActive(bool active)
{
    active_ = active;
    // A visible change is noted whether the grid turns on or off.
    VisibleChanges::note();
    if (!active) {
        LMDirector* director = LMDirector::sharedDirector();
        // Re-applies the director's own projection, replacing the ones that set2DProjection and
        // set3DProjection load.
        director->setProjection(director->projection());
    }
}

void LMGridBase::setIsTextureFlipped(bool flipped)
{
    // An unchanged flag skips the rebuild. A rebuild would also reset every vertex, and the
    // original pose, to the undistorted mesh.
    if (isTextureFlipped_ == flipped)
        return;
    isTextureFlipped_ = flipped;
    calculateVertexPoints();
}

void LMGridBase::beforeDraw()
{
    // The capture projection is loaded before the grabber's framebuffer is bound; both are in
    // place before the node draws.
    set2DProjection();
    grabber_->beforeRender(texture_.get());
}

void LMGridBase::afterDraw(LMNode* target)
{
    // Drawing is switched back to the previous framebuffer first, so the mesh is drawn there and
    // not into its own texture.
    grabber_->afterRender(texture_.get());
    set3DProjection();
    applyLandscape();
    // A camera marked dirty is applied about the target's anchor point: translate to the anchor,
    // apply the camera, then translate back.
    if (target->camera()->dirty()) {
        Point anchor = target->anchorPointInPixels();
        glTranslatef(static_cast<GLfloat>(anchor.x), static_cast<GLfloat>(anchor.y), 0);
        target->camera()->locate();
        glTranslatef(static_cast<GLfloat>(-anchor.x), static_cast<GLfloat>(-anchor.y), 0);
    }
    // blit draws with whatever texture is bound, so the captured texture is bound here.
    glBindTexture(GL_TEXTURE_2D, texture_->name());
    blit();
}

// Rotates the modelview about the display centre for the three non-portrait orientations; any
// other value leaves it unchanged. In landscape, the last translation swaps width and height to
// match the quarter turn.
void LMGridBase::applyLandscape()
{
    LMDirector* director = LMDirector::sharedDirector();
    Size display = director->displaySizeInPixels();
    auto w = static_cast<GLfloat>(display.width);
    auto h = static_cast<GLfloat>(display.height);
    switch (director->deviceOrientation()) {
    case kLMDeviceOrientationPortraitUpsideDown:
        glTranslatef(w / 2, h / 2, 0);
        glRotatef(180, 0, 0, 1);
        glTranslatef(-w / 2, -h / 2, 0);
        break;
    case kLMDeviceOrientationLandscapeLeft:
        glTranslatef(w / 2, h / 2, 0);
        glRotatef(-90, 0, 0, 1);
        glTranslatef(-h / 2, -w / 2, 0);
        break;
    case kLMDeviceOrientationLandscapeRight:
        glTranslatef(w / 2, h / 2, 0);
        glRotatef(90, 0, 0, 1);
        glTranslatef(-h / 2, -w / 2, 0);
        break;
    default:
        break;
    }
}

void LMGridBase::set2DProjection()
{
    // Uses the window size, not the display size that set3DProjection uses.
    Size size = LMDirector::sharedDirector()->winSizeInPixels();
    glLoadIdentity();
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Pixel units with the origin at the bottom left; drawing with z between -1024 and 1024 stays
    // inside the view volume.
    glOrthof(0, static_cast<GLfloat>(size.width), 0, static_cast<GLfloat>(size.height), -1024, 1024);
    glMatrixMode(GL_MODELVIEW);
}

void LMGridBase::set3DProjection()
{
    LMDirector* director = LMDirector::sharedDirector();
    Size size = director->displaySizeInPixels();
    auto w = static_cast<GLfloat>(size.width);
    auto h = static_cast<GLfloat>(size.height);
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A 60-degree vertical field of view with the display's aspect ratio.
    lmPerspective(60, w / h, 0.5f, 1500.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The eye sits over the display centre at the director's z-eye distance and looks at the
    // centre of the z = 0 plane, with y up.
    lmLookAt(w / 2, h / 2, director->getZEye(), w / 2, h / 2, 0, 0, 1, 0);
}

void LMGridBase::blit()
{
    // The base class has no mesh, so blit, reuse and calculateVertexPoints must each be
    // overridden; calling a base version fails this assertion.
    LMAssert(false, "%s", kAbstractText);
}

void LMGridBase::reuse()
{
    LMAssert(false, "%s", kAbstractText);
}

void LMGridBase::calculateVertexPoints()
{
    LMAssert(false, "%s", kAbstractText);
}

void LMGridBase::drawMesh(const GLfloat* vertices, const GLfloat* texCoordinates, const GLushort* indices)
{
    // Six indices per cell, which makes two triangles; for example, a 16 x 10 grid draws 960
    // indices.
    auto count = static_cast<GLsizei>(gridSize_.x * gridSize_.y * 6);
    // The colour array is off during the draw so the mesh uses no per-vertex colours, and it is
    // enabled again afterwards.
    glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoordinates);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indices);
    glEnableClientState(GL_COLOR_ARRAY);
}

lmTex2F LMGridBase::texCoordinate(GLfloat x, GLfloat y) const
{
    // Divides by the full power-of-two size, so a texture larger than its content maps content
    // points below coordinate 1.
    auto width = static_cast<GLfloat>(texture_->pixelsWide());
    auto height = static_cast<GLfloat>(texture_->pixelsHigh());
    // Flipping mirrors y within the content height, not the texture height. Example: with content
    // height 320 in a 512-pixel texture, y = 0 becomes 320 / 512 = 0.625.
    if (isTextureFlipped_)
        y = static_cast<GLfloat>(texture_->contentSizeInPixels().height) - y;
    return {x / width, y / height};
}

// --- LMGrid3D -----------------------------------------------------------------------------------

LMRef<LMGrid3D> LMGrid3D::gridWithSize(lmGridSize gridSize, LMTexture2D* texture, bool flippedTexture)
{
    return lmInit(new LMGrid3D, [&](LMGrid3D& g) { return g.initWithSize(gridSize, texture, flippedTexture); });
}

LMRef<LMGrid3D> LMGrid3D::gridWithSize(lmGridSize gridSize)
{
    return lmInit(new LMGrid3D, [&](LMGrid3D& g) { return g.initWithSize(gridSize); });
}

bool LMGrid3D::fitsIndices(lmGridSize gridSize) const
{
    // The (gx + 1) x (gy + 1) vertex lattice must fit 16-bit indices. Example: 255 x 255 gives
    // 65536 vertices and passes, while 256 x 255 gives 65792 and fails.
    return gridSize.x < kMaxIndexedVertices && gridSize.y < kMaxIndexedVertices &&
           (gridSize.x + 1) * (gridSize.y + 1) <= kMaxIndexedVertices;
}

size_t LMGrid3D::index(lmGridSize pos) const
{
    LMAssert(pos.x >= 0 && pos.x <= gridSize_.x && pos.y >= 0 && pos.y <= gridSize_.y,
             "GridBase: vertex (%" PRId64 ", %" PRId64 ") is outside the grid", pos.x, pos.y);
    // Column-major, with all y of one x first. Example: in a 16 x 10 grid, point (2, 3) is at 2 *
    // 11 + 3 = 25.
    return static_cast<size_t>(pos.x * (gridSize_.y + 1) + pos.y);
}

void LMGrid3D::blit()
{
    // drawMesh uses stride 0, so the vectors are read as tightly packed xyz and uv floats.
    drawMesh(&vertices_[0].x, &texCoordinates_[0].u, indices_.data());
}

void LMGrid3D::reuse()
{
    // A count of 0 or below leaves the original vertices alone, so the next effect starts from the
    // pose recorded earlier.
    if (reuseGrid_ <= 0)
        return;
    // Effects write each vertex from its original, so this copy makes the current distortion the
    // base that the next action builds on.
    originalVertices_ = vertices_;
    --reuseGrid_;
}

void LMGrid3D::calculateVertexPoints()
{
    const int64_t gx = gridSize_.x;
    const int64_t gy = gridSize_.y;
    // Example: a 16 x 10 grid has 17 x 11 = 187 vertices and 960 indices.
    const auto vertexCount = static_cast<size_t>((gx + 1) * (gy + 1));
    vertices_.assign(vertexCount, {});
    texCoordinates_.assign(vertexCount, {});
    indices_.assign(static_cast<size_t>(gx * gy * 6), 0);
    for (int64_t x = 0; x < gx; ++x) {
        for (int64_t y = 0; y < gy; ++y) {
            auto x1 = static_cast<GLfloat>(static_cast<double>(x) * step_.x);
            auto x2 = static_cast<GLfloat>(x1 + step_.x);
            auto y1 = static_cast<GLfloat>(static_cast<double>(y) * step_.y);
            auto y2 = static_cast<GLfloat>(y1 + step_.y);
            // a, b, c and d are the bottom-left, bottom-right, top-right and top-left corners in
            // the layout that index() uses. The casts cannot wrap because fitsIndices caps the
            // vertex count at 65536.
            const auto a = static_cast<GLushort>(x * (gy + 1) + y);
            const auto b = static_cast<GLushort>((x + 1) * (gy + 1) + y);
            const auto c = static_cast<GLushort>((x + 1) * (gy + 1) + y + 1);
            const auto d = static_cast<GLushort>(x * (gy + 1) + y + 1);
            // Triangles a-b-d and b-c-d together cover the cell.
            const GLushort cell[6] = {a, b, d, b, c, d};
            // Index blocks go row by row (y * gx + x), unlike the column-major vertices.
            std::copy(cell, cell + 6, indices_.begin() + (y * gx + x) * 6);
            const GLushort corners[4] = {a, b, c, d};
            const lmVertex3F points[4] = {{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}};
            for (int k = 0; k < 4; ++k) {
                vertices_[corners[k]] = points[k];
                texCoordinates_[corners[k]] = texCoordinate(points[k].x, points[k].y);
            }
        }
    }
    originalVertices_ = vertices_;
}

// --- LMTiledGrid3D ------------------------------------------------------------------------------

LMRef<LMTiledGrid3D> LMTiledGrid3D::gridWithSize(lmGridSize gridSize, LMTexture2D* texture, bool flippedTexture)
{
    return lmInit(new LMTiledGrid3D,
                  [&](LMTiledGrid3D& g) { return g.initWithSize(gridSize, texture, flippedTexture); });
}

LMRef<LMTiledGrid3D> LMTiledGrid3D::gridWithSize(lmGridSize gridSize)
{
    return lmInit(new LMTiledGrid3D, [&](LMTiledGrid3D& g) { return g.initWithSize(gridSize); });
}

bool LMTiledGrid3D::fitsIndices(lmGridSize gridSize) const
{
    // Four vertices per tile, so gx * gy * 4 must stay within 65536. Example: 128 x 128 tiles give
    // exactly 65536 and pass.
    return gridSize.x <= kMaxIndexedVertices / 4 && gridSize.y <= kMaxIndexedVertices / 4 &&
           gridSize.x * gridSize.y * 4 <= kMaxIndexedVertices;
}

size_t LMTiledGrid3D::index(lmGridSize pos) const
{
    LMAssert(pos.x >= 0 && pos.x < gridSize_.x && pos.y >= 0 && pos.y < gridSize_.y,
             "GridBase: tile (%" PRId64 ", %" PRId64 ") is outside the grid", pos.x, pos.y);
    // Column-major, matching calculateVertexPoints, where q advances fastest along y.
    return static_cast<size_t>(pos.x * gridSize_.y + pos.y);
}

void LMTiledGrid3D::blit()
{
    // Each lmQuad3 is read as four consecutive vertices starting at bl, which lines up with the
    // four texture pairs per tile.
    drawMesh(&vertices_[0].bl.x, &texCoordinates_[0].u, indices_.data());
}

void LMTiledGrid3D::reuse()
{
    if (reuseGrid_ <= 0)
        return;
    originalVertices_ = vertices_;
    --reuseGrid_;
}

void LMTiledGrid3D::calculateVertexPoints()
{
    const int64_t gx = gridSize_.x;
    const int64_t gy = gridSize_.y;
    const auto tileCount = static_cast<size_t>(gx * gy);
    vertices_.assign(tileCount, {});
    texCoordinates_.assign(tileCount * 4, {});
    indices_.assign(tileCount * 6, 0);
    size_t q = 0;
    for (int64_t x = 0; x < gx; ++x) {
        for (int64_t y = 0; y < gy; ++y, ++q) {
            auto x1 = static_cast<GLfloat>(static_cast<double>(x) * step_.x);
            auto x2 = static_cast<GLfloat>(x1 + step_.x);
            auto y1 = static_cast<GLfloat>(static_cast<double>(y) * step_.y);
            auto y2 = static_cast<GLfloat>(y1 + step_.y);
            // Corners go (x1,y1), (x2,y1), (x1,y2), (x2,y2), the order the index pattern below
            // relies on.
            vertices_[q] = {{x1, y1, 0}, {x2, y1, 0}, {x1, y2, 0}, {x2, y2, 0}};
            const lmVertex3F* corners = &vertices_[q].bl;
            for (size_t k = 0; k < 4; ++k)
                texCoordinates_[q * 4 + k] = texCoordinate(corners[k].x, corners[k].y);
            const auto base = static_cast<GLushort>(q * 4);
            // Triangles (0,1,2) and (1,2,3) of the tile's own four vertices. Example: tile q = 2
            // uses vertices 8 to 11.
            const GLushort tile[6] = {base, static_cast<GLushort>(base + 1), static_cast<GLushort>(base + 2),
                                      static_cast<GLushort>(base + 1), static_cast<GLushort>(base + 2),
                                      static_cast<GLushort>(base + 3)};
            std::copy(tile, tile + 6, indices_.begin() + static_cast<std::ptrdiff_t>(q * 6));
        }
    }
    originalVertices_ = vertices_;
}
