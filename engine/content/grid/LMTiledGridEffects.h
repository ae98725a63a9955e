#pragma once
// Effects over a tiled grid: the picture is cut into independent tiles that are moved, shrunk,
// hidden or lifted whole. Each update starts again from the undistorted tiles. The random
// effects draw from the process-wide std::rand; the ordered ones reseed it when they start.

#include "content/grid/LMAmplitudeEffect.h"

#include <cstdint>
#include <vector>

class LMTiledGrid3DAmplitudeAction : public LMAmplitudeEffect<LMTiledGrid3DAction> {
protected:
    LMTiledGrid3DAmplitudeAction() = default;
};

// Moves every tile corner by a random amount in [-range, range) per axis, every frame.
class LMShakyTiles3D : public LMTiledGrid3DAction {
public:
    // Null for a range below 1.
    static LMRef<LMShakyTiles3D> actionWithRange(int32_t range, bool shakeZ, lmGridSize gridSize, lmTime duration);
    virtual bool initWithRange(int32_t range, bool shakeZ, lmGridSize gridSize, lmTime duration);
    LMRef<LMAction> copy() const override;
    void update(lmTime time) override;

protected:
    LMShakyTiles3D() = default;

private:
    int32_t randrange_ = 0;
    bool shakeZ_ = false;
};

// Shakes the tiles once, at its first update, and keeps that state for the rest of its life.
class LMShatteredTiles3D : public LMTiledGrid3DAction {
public:
    // Null for a range below 1.
    static LMRef<LMShatteredTiles3D> actionWithRange(int32_t range, bool shatterZ, lmGridSize gridSize,
                                                     lmTime duration);
    virtual bool initWithRange(int32_t range, bool shatterZ, lmGridSize gridSize, lmTime duration);
    LMRef<LMAction> copy() const override;
    void update(lmTime time) override;

protected:
    LMShatteredTiles3D() = default;

private:
    int32_t randrange_ = 0;
    bool once_ = false;
    bool shatterZ_ = false;
};

// Slides every tile to the cell of a random permutation.
class LMShuffleTiles : public LMTiledGrid3DAction {
public:
    struct Tile {
        Point position;       // current offset, in cells
        Point startPosition;  // the tile's own cell
        lmGridSize delta;     // offset to the destination cell
    };

    // A seed of -1 leaves the generator as it is.
    static LMRef<LMShuffleTiles> actionWithSeed(int32_t seed, lmGridSize gridSize, lmTime duration);
    virtual bool initWithSeed(int32_t seed, lmGridSize gridSize, lmTime duration);
    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

    void shuffle(int32_t* array, uint64_t count);
    // Destination of tile `pos` minus `pos`.
    lmGridSize getDelta(lmGridSize pos) const;
    void placeTile(lmGridSize pos, const Tile& tile);

    const std::vector<int32_t>& tilesOrder() const { return tilesOrder_; }

protected:
    LMShuffleTiles() = default;

private:
    int32_t seed_ = -1;
    uint64_t tilesCount_ = 0;
    std::vector<int32_t> tilesOrder_;
    std::vector<Tile> tiles_;
};

// Tiles shrink to nothing from the bottom-left corner towards the top right.
class LMFadeOutTRTiles : public LMTiledGrid3DAction {
public:
    static LMRef<LMFadeOutTRTiles> actionWithSize(lmGridSize gridSize, lmTime duration);
    LMRef<LMAction> copy() const override;
    void update(lmTime time) override;

    // How much of the tile is left: 0 hides it, 1 or more shows it whole.
    virtual float testFunc(lmGridSize pos, lmTime time) const;
    void turnOnTile(lmGridSize pos);
    void turnOffTile(lmGridSize pos);
    // Shrinks the tile towards its centre to `distance` of its size.
    virtual void transformTile(lmGridSize pos, float distance);

protected:
    LMFadeOutTRTiles() = default;
};

// Tiles shrink to nothing from the top right towards the bottom left.
class LMFadeOutBLTiles : public LMFadeOutTRTiles {
public:
    static LMRef<LMFadeOutBLTiles> actionWithSize(lmGridSize gridSize, lmTime duration);
    LMRef<LMAction> copy() const override;
    float testFunc(lmGridSize pos, lmTime time) const override;

protected:
    LMFadeOutBLTiles() = default;
};

// Rows flatten to nothing from the bottom upwards.
class LMFadeOutUpTiles : public LMFadeOutTRTiles {
public:
    static LMRef<LMFadeOutUpTiles> actionWithSize(lmGridSize gridSize, lmTime duration);
    LMRef<LMAction> copy() const override;
    float testFunc(lmGridSize pos, lmTime time) const override;
    // Shrinks the tile's height only.
    void transformTile(lmGridSize pos, float distance) override;

protected:
    LMFadeOutUpTiles() = default;
};

// Rows flatten to nothing from the top downwards.
class LMFadeOutDownTiles : public LMFadeOutUpTiles {
public:
    static LMRef<LMFadeOutDownTiles> actionWithSize(lmGridSize gridSize, lmTime duration);
    LMRef<LMAction> copy() const override;
    float testFunc(lmGridSize pos, lmTime time) const override;

protected:
    LMFadeOutDownTiles() = default;
};

// Hides the tiles one by one in a random order.
class LMTurnOffTiles : public LMTiledGrid3DAction {
public:
    static LMRef<LMTurnOffTiles> actionWithSeed(int32_t seed, lmGridSize gridSize, lmTime duration);
    // Seed 0.
    static LMRef<LMTurnOffTiles> actionWithSize(lmGridSize gridSize, lmTime duration);
    virtual bool initWithSeed(int32_t seed, lmGridSize gridSize, lmTime duration);
    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

    void shuffle(int32_t* array, uint64_t count);
    void turnOnTile(lmGridSize pos);
    void turnOffTile(lmGridSize pos);

    const std::vector<int32_t>& tilesOrder() const { return tilesOrder_; }

protected:
    LMTurnOffTiles() = default;

private:
    int32_t seed_ = 0;
    uint64_t tilesCount_ = 0;
    std::vector<int32_t> tilesOrder_;
};

// Lifts the tiles on a wave running along the diagonal.
class LMWavesTiles3D : public LMTiledGrid3DAmplitudeAction {
public:
    static LMRef<LMWavesTiles3D> actionWithWaves(int32_t waves, float amplitude, lmGridSize gridSize,
                                                 lmTime duration);
    virtual bool initWithWaves(int32_t waves, float amplitude, lmGridSize gridSize, lmTime duration);
    LMRef<LMAction> copy() const override;
    void update(lmTime time) override;

protected:
    LMWavesTiles3D() = default;

private:
    int32_t waves_ = 0;
};

// Neighbouring tiles jump in opposite directions, like a chequerboard.
class LMJumpTiles3D : public LMTiledGrid3DAmplitudeAction {
public:
    static LMRef<LMJumpTiles3D> actionWithJumps(int32_t jumps, float amplitude, lmGridSize gridSize,
                                                lmTime duration);
    virtual bool initWithJumps(int32_t jumps, float amplitude, lmGridSize gridSize, lmTime duration);
    LMRef<LMAction> copy() const override;
    void update(lmTime time) override;

protected:
    LMJumpTiles3D() = default;

private:
    int32_t jumps_ = 0;
};

// Slides alternate rows out to the left and to the right across the window.
class LMSplitRows : public LMTiledGrid3DAction {
public:
    // Null for fewer than 1 row.
    static LMRef<LMSplitRows> actionWithRows(int32_t rows, lmTime duration);
    virtual bool initWithRows(int32_t rows, lmTime duration);
    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

protected:
    LMSplitRows() = default;

private:
    int32_t rows_ = 0;
    Size winSize_;
};

// Slides alternate columns out downwards and upwards across the window.
class LMSplitCols : public LMTiledGrid3DAction {
public:
    // Null for fewer than 1 column.
    static LMRef<LMSplitCols> actionWithCols(int32_t cols, lmTime duration);
    virtual bool initWithCols(int32_t cols, lmTime duration);
    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;
    void update(lmTime time) override;

protected:
    LMSplitCols() = default;

private:
    int32_t cols_ = 0;
    Size winSize_;
};
