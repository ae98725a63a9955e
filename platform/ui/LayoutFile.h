#pragma once
// Screens described in data files: the stand-in for interface files and storyboards. A layout
// file is JSON in a bundle's "layouts" folder, in one of two forms:
//
//   a screen (an interface file):  {"view": VIEW}
//   a storyboard of scenes:        {"initialScene": "id",
//                                   "scenes": {"id": {"controller": "Class", "view": VIEW,
//                                                     "title": "...", "presentationStyle": 5},
//                                              "nav": {"controller": "NavigationController",
//                                                      "rootScene": "id", "navigationBarHidden": true}}}
//
//   VIEW: {"class": "Button" (default "View"), "id": "name", "outlet": "name" or "id.name",
//          "frame": [x, y, w, h], "tag": 3, "image": "file.png", ... (attributes of the class),
//          "actions": [{"event": "touchUpInside", "action": "name" or "id.name"}],
//          "constraints": [{"outlet": "name", "constant": 60}], "subviews": [VIEW, ...]}
//
// Outlets and actions without an id bind to the owner (the controller that loads the screen or
// the scene's controller); "id.name" binds to the view of that id, which registers its own. A
// screen's file is chosen per device: "name~tablet.json" on the tablet idiom and
// "name~phone.json" on phones when they exist, else "name.json".
//
// Any error (missing file, malformed JSON, unknown class or attribute, missing image, outlet or
// action, scenes whose root scenes lead back to themselves, a file past the bounds below) fails the
// whole load with one reason naming the file and the place in it.

#include "LayoutBindings.h"
#include "View.h"
#include "foundation/Bundle.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

class ViewController;

class LayoutFile : public LMObject {
public:
    // The file for `name` in `bundle` (per device, see above); null with the reason in `error`.
    static LMRef<LayoutFile> layoutNamed(const std::string& name, const Bundle& bundle, std::string* error);
    // A file from text; `name` appears in error messages.
    static LMRef<LayoutFile> layoutWithText(const std::string& text, const std::string& name, const Bundle& bundle,
                                            std::string* error);
    // The path `layoutNamed` reads for the current device; "" when there is no such file.
    static std::string pathForLayout(const std::string& name, const Bundle& bundle);

    // A screen file's view, bound to `owner`.
    static LMRef<View> loadView(const std::string& name, const LayoutBindings& owner, std::string* error);

    const std::string& name() const { return name_; }
    const Bundle& bundle() const { return bundle_; }

    // A screen file's view tree bound to `owner`; null with the reason.
    LMRef<View> instantiateView(const LayoutBindings& owner, std::string* error) const;
    // A storyboard's scene: a new controller of the scene's class, whose view is made from the
    // scene when first asked for. Null with the reason for an unknown scene or controller class.
    LMRef<ViewController> instantiateViewController(const std::string& identifier, std::string* error) const;
    LMRef<ViewController> instantiateInitialViewController(std::string* error) const;
    // The view of scene `identifier`, bound to `owner` (what a scene's controller loads).
    LMRef<View> instantiateSceneView(const std::string& identifier, const LayoutBindings& owner,
                                     std::string* error) const;

    static constexpr const char* kFolder = "layouts";
    // The shipped screens nest views four deep at most, and navigation scenes two; a deeper file
    // is hostile or broken, and its tree would only cost stack while it is built, laid out and
    // drawn. The bound holds for views and for scenes that are root scenes of each other.
    static constexpr size_t kMaxViewNesting = 64;
    // How deep arrays and objects in the file may nest: a view takes two levels (itself and its
    // subviews array), its attributes and a storyboard's scenes a few more.
    static constexpr size_t kMaxDepth = 4 * kMaxViewNesting;
    // What one file may hold. The largest shipped file, the framework's storyboard, has 19 KB,
    // 823 values and 48 views, and no string passes 107 bytes; a file far past these is hostile or
    // broken, costs memory to read, and its screen keeps the main thread busy while it shows.
    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    static constexpr size_t kMaxValues = 65536;
    static constexpr size_t kMaxViews = 1024;
    static constexpr size_t kMaxStringBytes = 4096;  // a label's text, a title, a name

    ~LayoutFile() override;

private:
    LayoutFile(std::string name, const Bundle& bundle);
    // The scene of that identifier; null (with the reason) when there is none.
    const nlohmann::json* scene(const std::string& identifier, std::string* error) const;
    // The scene's controller; `chain` holds the scenes whose root scene led here, to refuse a cycle.
    LMRef<ViewController> instantiateScene(const std::string& identifier, std::vector<std::string>& chain,
                                           std::string* error) const;

    std::string name_;
    Bundle bundle_;
    std::unique_ptr<nlohmann::json> document_;
};
