/*
 * TextNode keeps its string, colour and opacity in plain fields, so a label item can grey and
 * resize it. CallTarget records its calls in a journal that the test owns. MenuFixture's frame
 * advances every running action by a chosen time.
 */
#pragma once
// A label node without texture, a call-back target that journals its calls, and a fixture with
// a director (48 × 32 points) whose actions the tests step by hand.

#include "../director/DirectorFixture.h"

#include "menus/LMMenuItem.h"
#include "nodes/LMNode.h"
#include "scheduling/LMActionManager.h"
#include "support/LMProtocols.h"

#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

class TextNode : public LMNode, public LMLabelProtocol, public LMRGBAProtocol {
public:
    static LMRef<TextNode> make(Size size)
    {
        auto node = LMRef<TextNode>::adopt(new TextNode);
        node->init();
        node->setContentSize(size);
        return node;
    }
    std::string string() const override { return text_; }
    void setString(const std::string& text) override
    {
        text_ = text;
        // The width follows the text at 10 points per character, with a fixed height of 10, so
        // "abc" gives 30 × 10.
        setContentSize(SizeMake(10.0 * static_cast<double>(text.size()), 10));
    }
    lmColor3B color() const override { return color_; }
    void setColor(lmColor3B color) override { color_ = color; }
    GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override { opacity_ = opacity; }

private:
    TextNode() = default;
    std::string text_;
    // This starting colour is what a re-enabled label is expected to get back.
    lmColor3B color_{10, 20, 30};
    GLubyte opacity_ = 255;
};

class CallTarget : public LMObject {
public:
    static LMRef<CallTarget> make(CallLog& journal) { return LMRef<CallTarget>::adopt(new CallTarget(journal)); }
    void tapped() { journal_.push_back("tapped"); }
    void tappedBy(LMMenuItem* item)
    {
        journal_.push_back("tapped by");
        senders.push_back(item);
    }
    // The items passed to tappedBy, in call order.
    std::vector<LMMenuItem*> senders;

private:
    explicit CallTarget(CallLog& journal) : journal_(journal) {}
    // A reference to a journal the test owns, which must outlive the target.
    CallLog& journal_;
};

class MenuFixture : public DirectorFixture {
protected:
    static void frame(lmTime dt) { LMActionManager::sharedManager()->update(dt); }
};
