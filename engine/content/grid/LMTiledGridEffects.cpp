/*
 * Implements the tiled-grid effects on helpers that walk grid positions column by column, rewrite
 * tiles from their original corners, and move corners along one axis. Random effects draw from
 * std::rand. The shuffle and turn-off effects fix a tile order at start, reseeding from their
 * seed, and update plays that order against the time. The fade-out effects decide per tile between
 * off, shrunk toward its centre, or whole, using a testFunc score raised to the sixth power. The
 * split effects capture the window size in pixels at start and slide alternate rows or columns
 * apart.
 */
#include "content/grid/LMTiledGridEffects.h"

#include "director/LMDirector.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr double kPi = 3.141592653589793;

// Member pointers to the four corners, letting the axis helpers loop over a tile instead of naming
// bl, br, tl and tr.
constexpr lmVertex3F lmQuad3::*kCorners[] = {&lmQuad3::bl, &lmQuad3::br, &lmQuad3::tl, &lmQuad3::tr};

// A random offset in [-range, range).
GLfloat shake(int32_t range)
{
    // rand() % (2 * range) gives 0 to 2 * range - 1, so with range 3 the offset is one of -3 to 2.
    // A range below 1 would divide by zero, which the init methods prevent by rejecting it.
    return static_cast<GLfloat>(std::rand() % (range * 2) - range);
}

void shakeAxis(lmQuad3& tile, GLfloat lmVertex3F::*axis, int32_t range)
{
    // Each corner gets its own draw, so the corners of one tile move apart rather than together.
    for (lmVertex3F lmQuad3::*corner : kCorners)
        (tile.*corner).*axis += shake(range);
}

// All x draws first, then all y, then all z: the order a seeded run depends on.
void shakeTile(lmQuad3& tile, int32_t range, bool shakeZ)
{
    shakeAxis(tile, &lmVertex3F::x, range);
    shakeAxis(tile, &lmVertex3F::y, range);
    if (shakeZ)
        shakeAxis(tile, &lmVertex3F::z, range);
}

void addToAxis(lmQuad3& tile, GLfloat lmVertex3F::*axis, GLfloat amount)
{
    for (lmVertex3F lmQuad3::*corner : kCorners)
        (tile.*corner).*axis += amount;
}

void setAxis(lmQuad3& tile, GLfloat lmVertex3F::*axis, GLfloat value)
{
    for (lmVertex3F lmQuad3::*corner : kCorners)
        (tile.*corner).*axis = value;
}

template <class Visit>
void eachPosition(lmGridSize size, Visit visit)
{
    // x is the outer loop, so positions go column by column; tileAt and getDelta number tiles the
    // same way.
    for (int64_t i = 0; i < size.x; ++i)
        for (int64_t j = 0; j < size.y; ++j)
            visit(lmGridSize{i, j});
}

// Rewrites every tile from its original corners.
template <class Change>
void eachTile(LMTiledGrid3DAction& effect, Change change)
{
    eachPosition(effect.gridSize(), [&](lmGridSize pos) {
        // Reading the original tile on each update keeps offsets from piling up across frames.
        lmQuad3 tile = effect.originalTile(pos);
        change(tile, pos);
        effect.setTile(pos, tile);
    });
}

// Fisher-Yates from the end, drawing from std::rand.
void shuffleOrder(int32_t* array, uint64_t count)
{
    // k-- > 0 counts an unsigned index down from count - 1 to 0 without wrapping; a count of 0
    // makes no pass.
    for (uint64_t k = count; k-- > 0;) {
        const auto m = static_cast<uint64_t>(std::rand()) % (k + 1);
        std::swap(array[k], array[m]);
    }
}

// 0 ... n - 1 over the grid's tiles, shuffled after reseeding (unless the seed is -1).
std::vector<int32_t> shuffledOrder(int32_t seed, lmGridSize gridSize)
{
    // With seed -1 the order depends on whatever state std::rand is in by then; any other seed
    // gives the same order on each start.
    if (seed != -1)
        std::srand(static_cast<unsigned>(seed));
    std::vector<int32_t> order(static_cast<size_t>(gridSize.x * gridSize.y));
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = static_cast<int32_t>(k);
    shuffleOrder(order.data(), order.size());
    return order;
}

// The tile numbered `number` counting column by column.
lmGridSize tileAt(int32_t number, lmGridSize gridSize)
{
    const auto rows = static_cast<int32_t>(gridSize.y);
    // With 2 rows, number 4 gives {4 / 2, 4 % 2} = {2, 0}, the fifth tile the column-by-column
    // walk reaches.
    return {number / rows, number % rows};
}

void turnOn(LMTiledGrid3DAction& effect, lmGridSize pos)
{
    effect.setTile(pos, effect.originalTile(pos));
}

void turnOff(LMTiledGrid3DAction& effect, lmGridSize pos)
{
    // All corners go to zero, leaving a zero-area tile.
    effect.setTile(pos, lmQuad3{});
}

float sixthPower(float x)
{
    return std::pow(x, 6.0f);
}

}  // namespace

// --- LMShakyTiles3D -----------------------------------------------------------------------------

LMRef<LMShakyTiles3D> LMShakyTiles3D::actionWithRange(int32_t range, bool shakeZ, lmGridSize gridSize,
                                                      lmTime duration)
{
    return lmInit(new LMShakyTiles3D,
                  [&](LMShakyTiles3D& a) { return a.initWithRange(range, shakeZ, gridSize, duration); });
}

bool LMShakyTiles3D::initWithRange(int32_t range, bool shakeZ, lmGridSize gridSize, lmTime duration)
{
    // Range is checked before the grid init, which keeps shake from dividing by zero.
    if (range < 1 || !initWithSize(gridSize, duration))
        return false;
    randrange_ = range;
    shakeZ_ = shakeZ;
    return true;
}

LMRef<LMAction> LMShakyTiles3D::copy() const
{
    return actionWithRange(randrange_, shakeZ_, gridSize_, duration_);
}

void LMShakyTiles3D::update(lmTime)
{
    // Fresh offsets on each update, each from the original tile, so the tiles jitter around their
    // places rather than drift.
    eachTile(*this, [&](lmQuad3& tile, lmGridSize) { shakeTile(tile, randrange_, shakeZ_); });
}

// --- LMShatteredTiles3D -------------------------------------------------------------------------

LMRef<LMShatteredTiles3D> LMShatteredTiles3D::actionWithRange(int32_t range, bool shatterZ, lmGridSize gridSize,
                                                              lmTime duration)
{
    return lmInit(new LMShatteredTiles3D,
                  [&](LMShatteredTiles3D& a) { return a.initWithRange(range, shatterZ, gridSize, duration); });
}

bool LMShatteredTiles3D::initWithRange(int32_t range, bool shatterZ, lmGridSize gridSize, lmTime duration)
{
    if (range < 1 || !initWithSize(gridSize, duration))
        return false;
    randrange_ = range;
    shatterZ_ = shatterZ;
    // once_ is reset only here; copy() goes through actionWithRange, so a copy starts unshattered.
    once_ = false;
    return true;
}

LMRef<LMAction> LMShatteredTiles3D::copy() const
{
    return actionWithRange(randrange_, shatterZ_, gridSize_, duration_);
}

void LMShatteredTiles3D::update(lmTime)
{
    // Only the first update shatters; later updates leave the tiles where that one put them.
    if (once_)
        return;
    eachTile(*this, [&](lmQuad3& tile, lmGridSize) { shakeTile(tile, randrange_, shatterZ_); });
    once_ = true;
}

// --- LMShuffleTiles -----------------------------------------------------------------------------

LMRef<LMShuffleTiles> LMShuffleTiles::actionWithSeed(int32_t seed, lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMShuffleTiles, [&](LMShuffleTiles& a) { return a.initWithSeed(seed, gridSize, duration); });
}

bool LMShuffleTiles::initWithSeed(int32_t seed, lmGridSize gridSize, lmTime duration)
{
    if (!initWithSize(gridSize, duration))
        return false;
    seed_ = seed;
    return true;
}

LMRef<LMAction> LMShuffleTiles::copy() const
{
    return actionWithSeed(seed_, gridSize_, duration_);
}

void LMShuffleTiles::startWithTarget(LMObject* target)
{
    LMTiledGrid3DAction::startWithTarget(target);
    tilesOrder_ = shuffledOrder(seed_, gridSize_);
    tilesCount_ = tilesOrder_.size();
    tiles_.clear();
    tiles_.reserve(tilesCount_);
    eachPosition(gridSize_, [&](lmGridSize pos) {
        const Point cell = PointMake(static_cast<double>(pos.x), static_cast<double>(pos.y));
        // getDelta reads tilesOrder_, so the order must be drawn before this loop; the tile's
        // first two fields start at the cell's coordinates.
        tiles_.push_back({cell, cell, getDelta(pos)});
    });
}

void LMShuffleTiles::shuffle(int32_t* array, uint64_t count)
{
    shuffleOrder(array, count);
}

lmGridSize LMShuffleTiles::getDelta(lmGridSize pos) const
{
    const auto k = static_cast<size_t>(pos.x * gridSize_.y + pos.y);
    if (k >= tilesOrder_.size())
        return {0, 0};
    // In a 3x2 grid, pos (0, 1) is index 1. If tilesOrder_[1] is 4, the destination is (2, 0) and
    // the delta is (2, -1).
    const lmGridSize destination = tileAt(tilesOrder_[k], gridSize_);
    return {destination.x - pos.x, destination.y - pos.y};
}

void LMShuffleTiles::update(lmTime time)
{
    size_t k = 0;
    // Walks positions in the same order in which startWithTarget filled tiles_, so tiles_[k]
    // belongs to pos.
    eachPosition(gridSize_, [&](lmGridSize pos) {
        if (k >= tiles_.size())
            return;
        Tile& tile = tiles_[k++];
        // The position is an offset in cells: delta (2, -1) at time 0.5 gives (1, -0.5).
        tile.position = PointMake(static_cast<double>(tile.delta.x) * time, static_cast<double>(tile.delta.y) * time);
        placeTile(pos, tile);
    });
}

void LMShuffleTiles::placeTile(lmGridSize pos, const Tile& tile)
{
    LMTiledGrid3D* grid = tiledGrid();
    if (!grid)
        return;
    const Point step = grid->step();
    lmQuad3 coords = grid->originalTile(pos);
    // Cells become pixels through the grid step, truncated toward zero. With step (40, 30), an
    // offset of (1, -0.5) moves the tile by 40 and -15.
    addToAxis(coords, &lmVertex3F::x, static_cast<GLfloat>(static_cast<int64_t>(tile.position.x * step.x)));
    addToAxis(coords, &lmVertex3F::y, static_cast<GLfloat>(static_cast<int64_t>(tile.position.y * step.y)));
    grid->setTile(pos, coords);
}

// --- LMFadeOutTRTiles ---------------------------------------------------------------------------

LMRef<LMFadeOutTRTiles> LMFadeOutTRTiles::actionWithSize(lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMFadeOutTRTiles, [&](LMFadeOutTRTiles& a) { return a.initWithSize(gridSize, duration); });
}

LMRef<LMAction> LMFadeOutTRTiles::copy() const
{
    return actionWithSize(gridSize_, duration_);
}

void LMFadeOutTRTiles::update(lmTime time)
{
    eachPosition(gridSize_, [&](lmGridSize pos) {
        const float distance = testFunc(pos, time);
        // A score of 0 removes the tile, a score under 1 shrinks it, and 1 or more leaves it
        // whole.
        if (distance == 0)
            turnOffTile(pos);
        else if (distance < 1)
            transformTile(pos, distance);
        else
            turnOnTile(pos);
    });
}

float LMFadeOutTRTiles::testFunc(lmGridSize pos, lmTime time) const
{
    // n = (columns + rows) * time, so at time 0 every tile stays whole. In a 4x4 grid at time 0.5,
    // n = 4: tile (0, 0) scores 0 and goes off, (1, 1) scores (2 / 4)^6 = 0.015625 and is nearly
    // collapsed, and (3, 3) scores above 1.
    const float n = static_cast<float>(gridSize_.x) * time + static_cast<float>(gridSize_.y) * time;
    if (n == 0)
        return 1;
    return sixthPower(static_cast<float>(pos.x + pos.y) / n);
}

void LMFadeOutTRTiles::turnOnTile(lmGridSize pos)
{
    turnOn(*this, pos);
}

void LMFadeOutTRTiles::turnOffTile(lmGridSize pos)
{
    turnOff(*this, pos);
}

void LMFadeOutTRTiles::transformTile(lmGridSize pos, float distance)
{
    LMTiledGrid3D* grid = tiledGrid();
    if (!grid)
        return;
    // Each corner moves toward the tile's centre by half a step times (1 - distance). With step.x
    // 40 and distance 0.015625 that is about 19.7, close to the full 20.
    const auto sx = static_cast<GLfloat>(grid->step().x / 2 * (1 - distance));
    const auto sy = static_cast<GLfloat>(grid->step().y / 2 * (1 - distance));
    lmQuad3 coords = grid->originalTile(pos);
    coords.bl.x += sx;
    coords.bl.y += sy;
    coords.br.x -= sx;
    coords.br.y += sy;
    coords.tl.x += sx;
    coords.tl.y -= sy;
    coords.tr.x -= sx;
    coords.tr.y -= sy;
    grid->setTile(pos, coords);
}

// --- LMFadeOutBLTiles ---------------------------------------------------------------------------

LMRef<LMFadeOutBLTiles> LMFadeOutBLTiles::actionWithSize(lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMFadeOutBLTiles, [&](LMFadeOutBLTiles& a) { return a.initWithSize(gridSize, duration); });
}

LMRef<LMAction> LMFadeOutBLTiles::copy() const
{
    return actionWithSize(gridSize_, duration_);
}

float LMFadeOutBLTiles::testFunc(lmGridSize pos, lmTime time) const
{
    // Tile (0, 0) would divide by zero, so it stays whole.
    if (pos.x + pos.y == 0)
        return 1;
    // In a 4x4 grid at time 0.5 the numerator is 4, so tile (3, 3) scores about 0.088 and shrinks
    // while (1, 1) scores 64 and stays whole. At time 1 every other tile scores 0.
    return sixthPower(static_cast<float>(gridSize_.x + gridSize_.y) * (1 - time) / static_cast<float>(pos.x + pos.y));
}

// --- LMFadeOutUpTiles ---------------------------------------------------------------------------

LMRef<LMFadeOutUpTiles> LMFadeOutUpTiles::actionWithSize(lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMFadeOutUpTiles, [&](LMFadeOutUpTiles& a) { return a.initWithSize(gridSize, duration); });
}

LMRef<LMAction> LMFadeOutUpTiles::copy() const
{
    return actionWithSize(gridSize_, duration_);
}

float LMFadeOutUpTiles::testFunc(lmGridSize pos, lmTime time) const
{
    // Only the row counts. With 4 rows at time 0.5, n = 2: row 0 goes off, row 1 scores 0.015625
    // and row 3 about 11.4.
    const float n = static_cast<float>(gridSize_.y) * time;
    if (n == 0)
        return 1;
    return sixthPower(static_cast<float>(pos.y) / n);
}

void LMFadeOutUpTiles::transformTile(lmGridSize pos, float distance)
{
    LMTiledGrid3D* grid = tiledGrid();
    if (!grid)
        return;
    const auto sy = static_cast<GLfloat>(grid->step().y / 2 * (1 - distance));
    lmQuad3 coords = grid->originalTile(pos);
    coords.bl.y += sy;
    coords.br.y += sy;
    coords.tl.y -= sy;
    coords.tr.y -= sy;
    grid->setTile(pos, coords);
}

// --- LMFadeOutDownTiles -------------------------------------------------------------------------

LMRef<LMFadeOutDownTiles> LMFadeOutDownTiles::actionWithSize(lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMFadeOutDownTiles,
                  [&](LMFadeOutDownTiles& a) { return a.initWithSize(gridSize, duration); });
}

LMRef<LMAction> LMFadeOutDownTiles::copy() const
{
    return actionWithSize(gridSize_, duration_);
}

float LMFadeOutDownTiles::testFunc(lmGridSize pos, lmTime time) const
{
    // Row 0 would divide by zero, so it stays whole; other rows score (rows * (1 - time) / row)^6.
    if (pos.y == 0)
        return 1;
    return sixthPower(static_cast<float>(gridSize_.y) * (1 - time) / static_cast<float>(pos.y));
}

// --- LMTurnOffTiles -----------------------------------------------------------------------------

LMRef<LMTurnOffTiles> LMTurnOffTiles::actionWithSeed(int32_t seed, lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMTurnOffTiles, [&](LMTurnOffTiles& a) { return a.initWithSeed(seed, gridSize, duration); });
}

LMRef<LMTurnOffTiles> LMTurnOffTiles::actionWithSize(lmGridSize gridSize, lmTime duration)
{
    return lmInit(new LMTurnOffTiles, [&](LMTurnOffTiles& a) { return a.initWithSize(gridSize, duration); });
}

bool LMTurnOffTiles::initWithSeed(int32_t seed, lmGridSize gridSize, lmTime duration)
{
    if (!initWithSize(gridSize, duration))
        return false;
    seed_ = seed;
    return true;
}

LMRef<LMAction> LMTurnOffTiles::copy() const
{
    return actionWithSeed(seed_, gridSize_, duration_);
}

void LMTurnOffTiles::startWithTarget(LMObject* target)
{
    LMTiledGrid3DAction::startWithTarget(target);
    tilesOrder_ = shuffledOrder(seed_, gridSize_);
    tilesCount_ = tilesOrder_.size();
}

void LMTurnOffTiles::shuffle(int32_t* array, uint64_t count)
{
    shuffleOrder(array, count);
}

void LMTurnOffTiles::update(lmTime time)
{
    // l is how many tiles at the front of the order are off, truncated: 12 tiles at time 0.5 gives
    // 6, and time 1 turns all of them off.
    const auto l = static_cast<uint64_t>(time * static_cast<float>(tilesCount_));
    // Each tile is rewritten on each update, so time going back turns tiles on again.
    for (uint64_t k = 0; k < tilesCount_; ++k) {
        const lmGridSize pos = tileAt(tilesOrder_[k], gridSize_);
        if (k < l)
            turnOffTile(pos);
        else
            turnOnTile(pos);
    }
}

void LMTurnOffTiles::turnOnTile(lmGridSize pos)
{
    turnOn(*this, pos);
}

void LMTurnOffTiles::turnOffTile(lmGridSize pos)
{
    turnOff(*this, pos);
}

// --- LMWavesTiles3D -----------------------------------------------------------------------------

LMRef<LMWavesTiles3D> LMWavesTiles3D::actionWithWaves(int32_t waves, float amplitude, lmGridSize gridSize,
                                                      lmTime duration)
{
    return lmInit(new LMWavesTiles3D,
                  [&](LMWavesTiles3D& a) { return a.initWithWaves(waves, amplitude, gridSize, duration); });
}

bool LMWavesTiles3D::initWithWaves(int32_t waves, float amplitude, lmGridSize gridSize, lmTime duration)
{
    if (!initWithAmplitude(amplitude, gridSize, duration))
        return false;
    waves_ = waves;
    return true;
}

LMRef<LMAction> LMWavesTiles3D::copy() const
{
    return actionWithWaves(waves_, amplitude_, gridSize_, duration_);
}

void LMWavesTiles3D::update(lmTime time)
{
    eachTile(*this, [&](lmQuad3& tile, lmGridSize) {
        // tile holds the original corners, so the phase shifts with the tile's place: its
        // bottom-left x + y, scaled by 0.01, is added to the time term.
        const auto phase = static_cast<float>(kPi * time * waves_ * 2 + (tile.bl.y + tile.bl.x) * 0.01);
        // All four corners get the same z, so a tile rises and falls flat rather than tilting.
        setAxis(tile, &lmVertex3F::z, std::sin(phase) * strength());
    });
}

// --- LMJumpTiles3D ------------------------------------------------------------------------------

LMRef<LMJumpTiles3D> LMJumpTiles3D::actionWithJumps(int32_t jumps, float amplitude, lmGridSize gridSize,
                                                    lmTime duration)
{
    return lmInit(new LMJumpTiles3D,
                  [&](LMJumpTiles3D& a) { return a.initWithJumps(jumps, amplitude, gridSize, duration); });
}

bool LMJumpTiles3D::initWithJumps(int32_t jumps, float amplitude, lmGridSize gridSize, lmTime duration)
{
    if (!initWithAmplitude(amplitude, gridSize, duration))
        return false;
    jumps_ = jumps;
    return true;
}

LMRef<LMAction> LMJumpTiles3D::copy() const
{
    return actionWithJumps(jumps_, amplitude_, gridSize_, duration_);
}

void LMJumpTiles3D::update(lmTime time)
{
    const double phase = static_cast<double>(time) * jumps_ * 2;
    const float z1 = std::sin(static_cast<float>(kPi * phase)) * strength();
    // phase + 1 is half a cycle later, so z2 is -z1 up to rounding. Tiles with even x + y take z1
    // and the rest take z2, a checkerboard moving in opposite directions.
    const float z2 = std::sin(static_cast<float>(kPi * (phase + 1))) * strength();
    eachTile(*this, [&](lmQuad3& tile, lmGridSize pos) {
        addToAxis(tile, &lmVertex3F::z, (pos.x + pos.y) % 2 == 0 ? z1 : z2);
    });
}

// --- LMSplitRows / LMSplitCols ------------------------------------------------------------------

LMRef<LMSplitRows> LMSplitRows::actionWithRows(int32_t rows, lmTime duration)
{
    return lmInit(new LMSplitRows, [&](LMSplitRows& a) { return a.initWithRows(rows, duration); });
}

bool LMSplitRows::initWithRows(int32_t rows, lmTime duration)
{
    // One column with rows rows; a count below 1 is rejected before the grid is set.
    if (rows < 1 || !initWithSize({1, rows}, duration))
        return false;
    rows_ = rows;
    return true;
}

LMRef<LMAction> LMSplitRows::copy() const
{
    return actionWithRows(rows_, duration_);
}

void LMSplitRows::startWithTarget(LMObject* target)
{
    LMTiledGrid3DAction::startWithTarget(target);
    // The window size is read once per start, so later changes to it do not reach update.
    winSize_ = LMDirector::sharedDirector()->winSizeInPixels();
}

void LMSplitRows::update(lmTime time)
{
    eachTile(*this, [&](lmQuad3& tile, lmGridSize pos) {
        // Even rows move toward negative x and odd rows toward positive x, each by a full window
        // width at time 1.
        const double direction = pos.y % 2 == 0 ? -1 : 1;
        addToAxis(tile, &lmVertex3F::x, static_cast<GLfloat>(direction * winSize_.width * time));
    });
}

LMRef<LMSplitCols> LMSplitCols::actionWithCols(int32_t cols, lmTime duration)
{
    return lmInit(new LMSplitCols, [&](LMSplitCols& a) { return a.initWithCols(cols, duration); });
}

bool LMSplitCols::initWithCols(int32_t cols, lmTime duration)
{
    if (cols < 1 || !initWithSize({cols, 1}, duration))
        return false;
    cols_ = cols;
    return true;
}

LMRef<LMAction> LMSplitCols::copy() const
{
    return actionWithCols(cols_, duration_);
}

void LMSplitCols::startWithTarget(LMObject* target)
{
    LMTiledGrid3DAction::startWithTarget(target);
    winSize_ = LMDirector::sharedDirector()->winSizeInPixels();
}

void LMSplitCols::update(lmTime time)
{
    eachTile(*this, [&](lmQuad3& tile, lmGridSize pos) {
        // Works like SplitRows on y: even columns move toward negative y and odd columns toward
        // positive y, by a full window height at time 1.
        const double direction = pos.x % 2 == 0 ? -1 : 1;
        addToAxis(tile, &lmVertex3F::y, static_cast<GLfloat>(direction * winSize_.height * time));
    });
}
