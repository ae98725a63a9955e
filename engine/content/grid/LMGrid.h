#pragma once
// Grids: while active, a node is drawn into the grid's texture and the texture is drawn back
// through a mesh the grid effects move. LMGrid3D shares vertices between neighbouring cells
// (smooth distortions); LMTiledGrid3D gives every cell four corners of its own (tiles that
// break apart). Meshes are in pixels.

#include "content/grid/LMGrabber.h"
#include "nodes/LMNodeGrid.h"
#include "support/lmTypes.h"
#include "textures/LMTexture2D.h"

#include "Geometry.h"
#include "foundation/VisibleChanges.h"

#include <cstdint>
#include <string>
#include <vector>

class LMGridBase : public LMNodeGrid {
public:
    // Step = the texture's content size in pixels / the grid size. Fails for grid sizes below
    // 1 x 1 or too large for 16-bit indices.
    virtual bool initWithSize(lmGridSize gridSize, LMTexture2D* texture, bool flippedTexture);
    // With a texture of its own: the window size in pixels rounded up to powers of two.
    virtual bool initWithSize(lmGridSize gridSize);

    std::string description() const override;

    bool active() const override { return active_; }
    // Deactivating puts the director's own projection back.
    void setActive(bool active);
    bool isTextureFlipped() const { return isTextureFlipped_; }
    // Recalculates the mesh.
    void setIsTextureFlipped(bool flipped);
    // How many more grid actions may start from the current distortion.
    int32_t reuseGrid() const { return reuseGrid_; }
    void setReuseGrid(int32_t reuseGrid) { reuseGrid_ = reuseGrid; }
    LMTexture2D* texture() const { return texture_.get(); }
    void setTexture(LMTexture2D* texture) { texture_ = LMRef<LMTexture2D>(texture); }
    LMGrabber* grabber() const { return grabber_.get(); }
    void setGrabber(LMGrabber* grabber) { grabber_ = LMRef<LMGrabber>(grabber); }
    lmGridSize gridSize() const { return gridSize_; }
    Point step() const { return step_; }
    void setStep(Point step) { step_ = step; }

    void beforeDraw() override;
    void afterDraw(LMNode* target) override;

    void applyLandscape();
    // The capture pass: orthographic over the window in pixels.
    void set2DProjection();
    // The display pass: the director's 3D perspective over the display.
    void set3DProjection();

    // Draws the mesh with the bound texture.
    virtual void blit();
    // With a reuse count above 0: the current vertices become the original ones, count - 1.
    virtual void reuse();
    virtual void calculateVertexPoints();

protected:
    LMGridBase() = default;
    ~LMGridBase() override;
    // Whether the mesh of that size can be indexed with 16 bits.
    virtual bool fitsIndices(lmGridSize gridSize) const;
    void drawMesh(const GLfloat* vertices, const GLfloat* texCoordinates, const GLushort* indices);
    // Texture coordinate of a mesh point in pixels.
    lmTex2F texCoordinate(GLfloat x, GLfloat y) const;

    bool active_ = false;
    int32_t reuseGrid_ = 0;
    lmGridSize gridSize_;
    LMRef<LMTexture2D> texture_;
    Point step_;
    LMRef<LMGrabber> grabber_;
    bool isTextureFlipped_ = false;
};

class LMGrid3D : public LMGridBase {
public:
    static LMRef<LMGrid3D> gridWithSize(lmGridSize gridSize, LMTexture2D* texture, bool flippedTexture);
    static LMRef<LMGrid3D> gridWithSize(lmGridSize gridSize);

    // Grid positions run from (0, 0) to (gx, gy) inclusive.
    lmVertex3F vertex(lmGridSize pos) const { return vertices_[index(pos)]; }
    lmVertex3F originalVertex(lmGridSize pos) const { return originalVertices_[index(pos)]; }
    void setVertex(lmGridSize pos, lmVertex3F vertex)
    {
        vertices_[index(pos)] = vertex;
        VisibleChanges::note();
    }

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    const std::vector<lmTex2F>& texCoordinates() const { return texCoordinates_; }
    const std::vector<lmVertex3F>& vertices() const { return vertices_; }
    const std::vector<lmVertex3F>& originalVertices() const { return originalVertices_; }
    const std::vector<GLushort>& indices() const { return indices_; }

protected:
    LMGrid3D() = default;
    bool fitsIndices(lmGridSize gridSize) const override;

private:
    size_t index(lmGridSize pos) const;

    std::vector<lmTex2F> texCoordinates_;
    std::vector<lmVertex3F> vertices_;
    std::vector<lmVertex3F> originalVertices_;
    std::vector<GLushort> indices_;
};

class LMTiledGrid3D : public LMGridBase {
public:
    static LMRef<LMTiledGrid3D> gridWithSize(lmGridSize gridSize, LMTexture2D* texture, bool flippedTexture);
    static LMRef<LMTiledGrid3D> gridWithSize(lmGridSize gridSize);

    // Tile positions run from (0, 0) to (gx - 1, gy - 1).
    lmQuad3 tile(lmGridSize pos) const { return vertices_[index(pos)]; }
    lmQuad3 originalTile(lmGridSize pos) const { return originalVertices_[index(pos)]; }
    void setTile(lmGridSize pos, lmQuad3 coords)
    {
        vertices_[index(pos)] = coords;
        VisibleChanges::note();
    }

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    // Four pairs per tile, in corner order.
    const std::vector<lmTex2F>& texCoordinates() const { return texCoordinates_; }
    const std::vector<lmQuad3>& vertices() const { return vertices_; }
    const std::vector<lmQuad3>& originalVertices() const { return originalVertices_; }
    const std::vector<GLushort>& indices() const { return indices_; }

protected:
    LMTiledGrid3D() = default;
    bool fitsIndices(lmGridSize gridSize) const override;

private:
    size_t index(lmGridSize pos) const;

    std::vector<lmTex2F> texCoordinates_;
    std::vector<lmQuad3> vertices_;
    std::vector<lmQuad3> originalVertices_;
    std::vector<GLushort> indices_;
};
