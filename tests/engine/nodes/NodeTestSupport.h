/*
 * Declares RecordingNode, which logs each life-cycle call, draw, update, tick and its own
 * destruction to a log its caller owns. It also makes LMNode's protected dirty-flag queries public
 * for the tests. Because the destructor writes to the log, the log must outlive every node that
 * uses it.
 */
#pragma once
// Nodes that record what happens to them, shared by the node tests.

#include "Lifetime.h"
#include "nodes/LMNode.h"

#include <string>
#include <vector>

// Appends "<name>:<event>" lines to a shared log.
class RecordingNode : public LMNode, public Mortal {
public:
    static LMRef<RecordingNode> named(std::vector<std::string>* log, std::string name)
    {
        return lmInit(new RecordingNode(log, std::move(name)), [](RecordingNode& node) { return node.init(); });
    }

    void onEnter() override
    {
        LMNode::onEnter();
        // Logging after the base call puts the children's onEnter lines before this node's, since
        // the base reaches the subtree first.
        record("onEnter");
    }
    void onEnterTransitionDidFinish() override
    {
        LMNode::onEnterTransitionDidFinish();
        record("onEnterTransitionDidFinish");
    }
    void onExit() override
    {
        // Logging before the base call puts this node's onExit line ahead of its children's.
        record("onExit");
        LMNode::onExit();
    }
    void cleanup() override
    {
        // Records whether the parent pointer is still set when cleanup runs, which the
        // removal-order tests rely on.
        record(parent() ? "cleanup (with parent)" : "cleanup");
        LMNode::cleanup();
    }
    void draw() override { record("draw"); }
    void update(lmTime dt) override { record("update " + std::to_string(dt)); }
    void tick(float dt) { record("tick " + std::to_string(dt)); }

    using LMNode::isInverseDirty;
    using LMNode::isTransformDirty;
    using LMNode::isTransformGLDirty;

    // The log is not owned and must stay alive as long as the node, destructor included.
    std::vector<std::string>* log;
    std::string name;

protected:
    RecordingNode(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    ~RecordingNode() override { record(parent() ? "dealloc (with parent)" : "dealloc"); }

    void record(const std::string& event) const { log->push_back(name + ":" + event); }
};
