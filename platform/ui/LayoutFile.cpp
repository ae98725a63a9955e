/*
 * Finds, checks and parses a layout file, then makes views and controllers from it. layoutNamed
 * picks the per-device path and reads the text, and layoutWithText runs the bounds check before it
 * keeps the parsed document. Views go through a fresh LayoutBuilder per call, while
 * instantiateScene makes a scene's controller and, for a navigation scene, its chain of root
 * scenes. A failure returns null with one reason naming the file.
 */
#include "LayoutFile.h"

#include "LayoutBuilder.h"
#include "LayoutClassRegistry.h"
#include "LayoutTextCheck.h"
#include "NavigationController.h"

#include "foundation/DeviceProfile.h"
#include "foundation/FileSystem.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using json = nlohmann::json;

namespace {

// Writes the reason only when the caller asked for one (error may be null), and answers false so
// callers can pass it straight back.
bool setError(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

LayoutFile::LayoutFile(std::string name, const Bundle& bundle)
    : name_(std::move(name)), bundle_(bundle), document_(std::make_unique<json>())
{
}

LayoutFile::~LayoutFile() = default;

std::string LayoutFile::pathForLayout(const std::string& name, const Bundle& bundle)
{
    const bool tablet = DeviceProfile::current().idiom == UserInterfaceIdiom::Pad;
    // On the tablet idiom "Settings" first looks for "Settings~tablet.json", on phones for
    // "Settings~phone.json"; either falls back to "Settings.json" below.
    const std::string variant = name + (tablet ? "~tablet" : "~phone");
    if (std::string path = bundle.pathForResource(variant, "json", kFolder); !path.empty())
        return path;
    return bundle.pathForResource(name, "json", kFolder);
}

LMRef<LayoutFile> LayoutFile::layoutNamed(const std::string& name, const Bundle& bundle, std::string* error)
{
    const std::string path = pathForLayout(name, bundle);
    if (path.empty()) {
        setError(error, "no layout file \"" + name + "\" in " + bundle.resourcePath() + "/" + kFolder);
        return nullptr;
    }
    std::string text;
    std::string reason;
    // The read is capped at kMaxFileBytes, so an oversized file fails before any of it is parsed.
    if (!readWholeFile(path, text, &reason, kMaxFileBytes)) {
        setError(error, "cannot read " + path + ": " + reason);
        return nullptr;
    }
    return layoutWithText(text, name, bundle, error);
}

LMRef<LayoutFile> LayoutFile::layoutWithText(const std::string& text, const std::string& name, const Bundle& bundle,
                                             std::string* error)
{
    auto file = LMRef<LayoutFile>::adopt(new LayoutFile(name, bundle));
    // The counting check runs first and refuses malformed text or any file past the count, depth
    // or string bounds, so the full document is built only from text that passed.
    if (const std::string problem = layoutTextProblem(text); !problem.empty()) {
        setError(error, name + ": " + problem);
        return nullptr;
    }
    *file->document_ = json::parse(text, nullptr, false);
    const json& root = *file->document_;
    // The top level must be an object holding a screen's view or a storyboard's scenes; a file
    // holding both passes.
    if (!root.is_object() || (!root.contains("view") && !root.contains("scenes"))) {
        setError(error, name + ": expects an object with \"view\" or \"scenes\"");
        return nullptr;
    }
    if (root.contains("scenes") && !root["scenes"].is_object()) {
        setError(error, name + ": /scenes: expects an object of scenes");
        return nullptr;
    }
    return file;
}

LMRef<View> LayoutFile::loadView(const std::string& name, const LayoutBindings& owner, std::string* error)
{
    LMRef<LayoutFile> file = layoutNamed(name, Bundle::mainBundle(), error);
    return file ? file->instantiateView(owner, error) : nullptr;
}

LMRef<View> LayoutFile::instantiateView(const LayoutBindings& owner, std::string* error) const
{
    // Only the top-level "view" counts as a screen; a storyboard of scenes alone is refused here.
    if (!(*document_).contains("view")) {
        setError(error, name_ + ": a storyboard has no single view; instantiate one of its scenes");
        return nullptr;
    }
    // A new builder per call keeps the ids and connections of one tree apart from any other; on
    // failure its error already names the file and path.
    LayoutBuilder builder(name_, bundle_, owner);
    LMRef<View> view = builder.build((*document_)["view"], "/view");
    if (!view)
        setError(error, builder.error());
    return view;
}

const json* LayoutFile::scene(const std::string& identifier, std::string* error) const
{
    const json& root = (*document_);
    if (!root.contains("scenes") || !root["scenes"].contains(identifier)) {
        setError(error, name_ + ": no scene \"" + identifier + "\"");
        return nullptr;
    }
    const json& found = root["scenes"][identifier];
    // The defaults make title and navigationBarHidden optional but type-checked when present,
    // while controller defaults to null and so must be a string.
    if (!found.is_object() || !found.value("controller", json()).is_string() ||
        !found.value("title", json("")).is_string() || !found.value("navigationBarHidden", json(false)).is_boolean()) {
        setError(error, name_ + ": /scenes/" + identifier + ": expects {\"controller\": class, ...}");
        return nullptr;
    }
    return &found;
}

LMRef<ViewController> LayoutFile::instantiateViewController(const std::string& identifier, std::string* error) const
{
    std::vector<std::string> chain;
    return instantiateScene(identifier, chain, error);
}

LMRef<ViewController> LayoutFile::instantiateScene(const std::string& identifier, std::vector<std::string>& chain,
                                                   std::string* error) const
{
    const json* description = scene(identifier, error);
    if (!description)
        return nullptr;
    const std::string path = name_ + ": /scenes/" + identifier;
    const std::string className = (*description)["controller"].get<std::string>();
    const auto* factory = LayoutClassRegistry::shared().controllerFactory(className);
    if (!factory) {
        setError(error, path + "/controller: unknown controller class \"" + className + "\"");
        return nullptr;
    }
    LMRef<ViewController> controller = (*factory)();
    if (!controller) {
        setError(error, path + ": class \"" + className + "\" made no controller");
        return nullptr;
    }
    // A missing title sets an empty one; a presentationStyle that is not an integer is ignored.
    controller->setTitle(description->value("title", std::string()));
    if (const json& style = description->value("presentationStyle", json()); style.is_number_integer())
        controller->setModalPresentationStyle(static_cast<ModalPresentationStyle>(style.get<int64_t>()));
    // The controller keeps a reference to this file and the scene's identifier, not a built view,
    // so the view is made only when the controller asks for it.
    if (description->contains("view"))
        controller->setLayoutScene(LMRef<LayoutFile>(const_cast<LayoutFile*>(this)), identifier);
    if (!description->contains("rootScene"))
        return controller;
    auto* navigation = dynamic_cast<NavigationController*>(controller.get());
    const json& rootScene = (*description)["rootScene"];
    // rootScene is accepted only on a controller that is a NavigationController, and only as a
    // scene name.
    if (!navigation || !rootScene.is_string()) {
        setError(error, path + "/rootScene: a scene name on a NavigationController");
        return nullptr;
    }
    // chain holds the scenes on the way down. With "a" rooted at "b" and "b" at "a", the call for
    // "b" sees chain [a, b], finds "a" at its start and reports "a" -> "b" -> "a"; a scene rooted
    // at itself gives "a" -> "a".
    chain.push_back(identifier);
    const std::string& rootIdentifier = rootScene.get_ref<const std::string&>();
    if (const auto loop = std::find(chain.begin(), chain.end(), rootIdentifier); loop != chain.end()) {
        std::string cycle;
        for (auto link = loop; link != chain.end(); ++link)
            cycle += "\"" + *link + "\" -> ";
        setError(error, path + "/rootScene: root scenes lead back in a cycle: " + cycle + "\"" + rootIdentifier + "\"");
        return nullptr;
    }
    // A chain already 64 scenes long refuses to go deeper, so the recursion is bounded even
    // without a cycle.
    if (chain.size() == kMaxViewNesting) {
        setError(error, path + "/rootScene: root scenes nest deeper than " + std::to_string(kMaxViewNesting) + " levels");
        return nullptr;
    }
    LMRef<ViewController> root = instantiateScene(rootIdentifier, chain, error);
    if (!root)
        return nullptr;
    // The bar setting and the push come only after the whole root chain was made, so a failure
    // deeper down returns null before this stack is touched.
    navigation->setNavigationBarHidden(description->value("navigationBarHidden", false));
    navigation->pushViewController(root.get(), false);
    return controller;
}

LMRef<ViewController> LayoutFile::instantiateInitialViewController(std::string* error) const
{
    const json& initial = (*document_).value("initialScene", json());
    if (!initial.is_string()) {
        setError(error, name_ + ": no \"initialScene\"");
        return nullptr;
    }
    return instantiateViewController(initial.get<std::string>(), error);
}

LMRef<View> LayoutFile::instantiateSceneView(const std::string& identifier, const LayoutBindings& owner,
                                             std::string* error) const
{
    const json* description = scene(identifier, error);
    if (!description)
        return nullptr;
    // A scene may have no view (a navigation scene needs none), so asking for its view is an error
    // here.
    if (!description->contains("view")) {
        setError(error, name_ + ": /scenes/" + identifier + ": the scene has no view");
        return nullptr;
    }
    LayoutBuilder builder(name_, bundle_, owner);
    LMRef<View> view = builder.build((*description)["view"], "/scenes/" + identifier + "/view");
    if (!view)
        setError(error, builder.error());
    return view;
}
