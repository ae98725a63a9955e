/*
 * A scene node sized to the director's window, which asks its children whether a frame is needed.
 */
#include "scenes/LMScene.h"

#include "director/LMDirector.h"
#include "support/LMArray.h"

LMRef<LMScene> LMScene::node()
{
    return lmInit(new LMScene, [](LMScene& scene) { return scene.init(); });
}

bool LMScene::init()
{
    if (!LMNode::init())
        return false;
    setIsRelativeAnchorPoint(false);
    setAnchorPoint({0.5, 0.5});
    setContentSize(LMDirector::sharedDirector()->winSize());
    return true;
}

bool LMScene::needsFrame() const
{
    // A scene without children needs no frame.
    if (!children())
        return false;
    for (LMObject* child : *children()) {
        // Children are taken to be nodes. The first one that needs a frame ends the search.
        if (static_cast<const LMNode*>(child)->needsFrame())
            return true;
    }
    return false;
}
