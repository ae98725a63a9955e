/*
 * Holds several retained layers in a vector and keeps exactly one of them added as a child.
 * Switching removes the current child with cleanup and adds the chosen one.
 */
#include "scenes/LMLayerMultiplex.h"

#include "Log.h"

#include <algorithm>

namespace {

constexpr size_t kLayersCapacity = 5;

} // namespace

LMRef<LMLayerMultiplex> LMLayerMultiplex::layerWithLayers(std::initializer_list<LMLayer*> layers)
{
    return lmInit(new LMLayerMultiplex, [&](LMLayerMultiplex& multiplex) { return multiplex.initWithLayers(layers); });
}

bool LMLayerMultiplex::initWithLayers(std::initializer_list<LMLayer*> layers)
{
    LMAssert(layers.size() > 0, "MultiplexLayer needs at least one layer");
    if (!LMLayer::init())
        return false;
    // Room for at least five slots.
    layers_.reserve(std::max(kLayersCapacity, layers.size()));
    for (LMLayer* layer : layers) {
        LMAssert(layer != nullptr, "Argument must be non-nil");
        layers_.emplace_back(layer);
    }
    enabledLayer_ = 0;
    addChild(layers_[0].get());
    return true;
}

void LMLayerMultiplex::checkTarget(uint32_t n, bool releasingCurrent) const
{
    LMAssert(n < layers_.size(), "Invalid index in MultiplexLayer switchTo message");
    // A released slot is null. When releasing, the target may not be the current layer, since that
    // slot is nulled just before the target is added.
    LMAssert(layers_[n] && !(releasingCurrent && n == enabledLayer_),
             "Released layer in MultiplexLayer switchTo message");
}

void LMLayerMultiplex::switchTo(uint32_t n)
{
    checkTarget(n, false);
    removeChild(layers_[enabledLayer_].get(), true);
    enabledLayer_ = n;
    addChild(layers_[n].get());
}

void LMLayerMultiplex::switchToAndReleaseMe(uint32_t n)
{
    checkTarget(n, true);
    removeChild(layers_[enabledLayer_].get(), true);
    // Nulled only after removeChild has used the pointer.
    layers_[enabledLayer_] = nullptr;
    enabledLayer_ = n;
    addChild(layers_[n].get());
}
