#pragma once
// The buttons of a navigation bar and what a screen shows in the bar: a title and a button on
// either side. Recorded for the renderer; `press` is what a tap on the bar does.

#include "LMObject.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The platform's numbering of the items with a system look.
enum class BarButtonSystemItem : int64_t { Done = 0, Cancel = 1, Edit = 2, Save = 3, Add = 4 };
enum class BarButtonItemStyle : int64_t { Plain = 0, Bordered = 1, Done = 2 };

class BarButtonItem : public LMObject {
public:
    using Action = std::function<void(BarButtonItem* sender)>;

    static LMRef<BarButtonItem> itemWithTitle(const std::string& title, BarButtonItemStyle style, Action action);
    static LMRef<BarButtonItem> itemWithSystemItem(BarButtonSystemItem item, Action action);

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style) { style_ = style; }
    std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Runs the action unless the item is disabled.
    void press();

protected:
    BarButtonItem() = default;

private:
    std::string title_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem_;
    bool enabled_ = true;
    Action action_;
};

struct NavigationItem {
    std::string title;
    LMRef<BarButtonItem> leftBarButtonItem;
    LMRef<BarButtonItem> rightBarButtonItem;
};
