#pragma once
// Shows one of several layers at a time.

#include "scenes/LMLayer.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class LMLayerMultiplex : public LMLayer {
public:
    // At least one layer; the first is shown.
    static LMRef<LMLayerMultiplex> layerWithLayers(std::initializer_list<LMLayer*> layers);
    virtual bool initWithLayers(std::initializer_list<LMLayer*> layers);

    // Removes the shown layer (with cleanup) and shows layer n instead.
    void switchTo(uint32_t n);
    // As switchTo, and the multiplex lets go of the layer it stops showing: that slot stays
    // empty and cannot be switched to again.
    void switchToAndReleaseMe(uint32_t n);

    uint32_t enabledLayer() const { return enabledLayer_; }
    uint64_t layerCount() const { return layers_.size(); }

protected:
    LMLayerMultiplex() = default;

private:
    void checkTarget(uint32_t n, bool releasingCurrent) const;

    uint32_t enabledLayer_ = 0;
    // Null where a layer was let go.
    std::vector<LMRef<LMLayer>> layers_;
};
