// Uses of typed selectors, compiled one case at a time: case 0 holds the uses that must
// compile, every other case one misuse that must not.

#include "actions/LMCallFuncActions.h"
#include "nodes/LMNode.h"
#include "scheduling/LMScheduler.h"
#include "support/LMArray.h"
#include "textures/LMTextureCache.h"

// Ticker has one method for each signature the selector uses below: a float tick, a no-argument
// done, an object taker, and node takers with and without data.
class Ticker : public LMObject {
public:
    void tick(float dt);
    void done();
    void took(LMObject* object);
    void tookNode(LMNode* node);
    void tookNodeWithData(LMNode* node, void* data);
};

// A node subclass with its own tick, so node->schedule can be given a selector whose class is a
// node; case 4 shows that a Ticker selector is refused there.
class TickingNode : public LMNode {
public:
    void tick(float dt);
};

// An object unrelated to Ticker, used as the wrong target or the wrong argument in the misuse
// cases.
class Stranger : public LMObject {};

// Only the uses for the chosen SELECTOR_CASE are compiled; the void casts keep the parameters used
// in every case.
void uses(LMScheduler& scheduler, LMNode* node, Ticker* ticker, Stranger* stranger)
{
    (void)node, (void)ticker, (void)stranger;
#if SELECTOR_CASE == 0
    scheduler.scheduleSelector(LM_SELECTOR(Ticker, tick), ticker, 0, false);
    // A target held as a base class is checked when the selector is called.
    scheduler.scheduleSelector(LM_SELECTOR(Ticker, done), static_cast<LMObject*>(ticker), 0, false);
    node->schedule(LM_SELECTOR(TickingNode, tick), 0.5f);
    LMCallFunc::actionWithTarget(ticker, LM_SELECTOR(Ticker, done));
    LMCallFuncN::actionWithTarget(ticker, LM_SELECTOR(Ticker, took));
    LMCallFuncND::actionWithTarget(ticker, LM_SELECTOR(Ticker, tookNodeWithData), nullptr);
    LMCallFuncO::actionWithTarget(ticker, LM_SELECTOR(Ticker, took), stranger);
    LMTextureCache::sharedTextureCache()->addImageAsync("a.png", ticker, LM_SELECTOR(Ticker, took));
    LM_SELECTOR(Ticker, tick)(ticker, 0.25f);
#elif SELECTOR_CASE == 1
    // Case 1: the target's static type is Stranger, which is not a Ticker or a base of it.
    scheduler.scheduleSelector(LM_SELECTOR(Ticker, tick), stranger, 0, false);
#elif SELECTOR_CASE == 2
    // Case 2: LMCallFuncO wants a method taking an object, but tick takes a float.
    LMCallFuncO::actionWithTarget(ticker, LM_SELECTOR(Ticker, tick), stranger);
#elif SELECTOR_CASE == 3
    // Case 3: the scheduler wants a float-taking method, but took takes an object.
    scheduler.scheduleSelector(LM_SELECTOR(Ticker, took), ticker, 0, false);
#elif SELECTOR_CASE == 4
    node->schedule(LM_SELECTOR(Ticker, tick));
#elif SELECTOR_CASE == 5
    // Case 5: tookNode needs a node, and a Stranger is passed.
    LM_SELECTOR(Ticker, tookNode)(ticker, stranger);
#elif SELECTOR_CASE == 6
    // Case 6: the texture cache hands back an object, so a method that takes only a node is
    // refused.
    LMTextureCache::sharedTextureCache()->addImageAsync("a.png", ticker, LM_SELECTOR(Ticker, tookNode));
#elif SELECTOR_CASE == 7
    LM_SELECTOR(Ticker, tick)(stranger, 0.25f);
#elif SELECTOR_CASE == 8
    LMArray::array()->makeObjectsPerformSelector(LM_SELECTOR(Ticker, tick));
#endif
}
