/*
 * Builds a view tree from a layout file's JSON and wires it to its owner. makeTree recurses depth
 * first: makeView creates each view, non-structure keys go to applyLayoutAttribute, and
 * readConnections records ids, constraints and pending outlet and action connections. Once the
 * whole tree exists, connect checks every connection before applying any, and build then wakes
 * each made view in creation order. The first failure is kept in error_ as "file: JSON path:
 * reason", and failures propagate upward as null or false.
 */
#include "LayoutBuilder.h"

#include "Button.h"
#include "LayoutAttributes.h"
#include "LayoutClassRegistry.h"
#include "LayoutFile.h"

#include <algorithm>
#include <array>

using json = nlohmann::json;

namespace {

// Keys the builder reads itself; every other key is an attribute.
constexpr std::array<const char*, 7> kStructureKeys{"class", "id", "outlet", "actions", "subviews", "constraints",
                                                     "buttonType"};

bool isStructureKey(const std::string& key)
{
    return std::find(kStructureKeys.begin(), kStructureKeys.end(), key) != kStructureKeys.end();
}

constexpr std::array<std::pair<const char*, ButtonType>, 6> kButtonTypes{{
    {"custom", ButtonType::Custom}, {"system", ButtonType::System}, {"detailDisclosure", ButtonType::DetailDisclosure},
    {"infoLight", ButtonType::InfoLight}, {"infoDark", ButtonType::InfoDark}, {"contactAdd", ButtonType::ContactAdd}}};

} // namespace

LayoutBuilder::LayoutBuilder(std::string fileName, const Bundle& bundle, const LayoutBindings& owner)
    : fileName_(std::move(fileName)), bundle_(bundle), owner_(owner)
{
}

bool LayoutBuilder::fail(const std::string& path, const std::string& reason)
{
    // Only the first message is kept. The function returns false so callers can write `return
    // fail(...)`.
    if (error_.empty())
        error_ = fileName_ + ": " + path + ": " + reason;
    return false;
}

LMRef<View> LayoutBuilder::build(const json& description, const std::string& path)
{
    // The root counts as nesting level 1. Connections are made only after the whole tree is built,
    // and awakeFromLayout runs after connect, so outlets and actions are set before any view is
    // woken.
    LMRef<View> root = makeTree(description, path, 1);
    if (!root || !connect())
        return nullptr;
    for (const auto& view : made_)
        view->awakeFromLayout();
    return root;
}

LMRef<View> LayoutBuilder::makeView(const json& description, const std::string& path)
{
    const auto classValue = description.find("class");
    if (classValue != description.end() && !classValue->is_string()) {
        fail(path + "/class", "expects a class name");
        return nullptr;
    }
    // A missing class means a plain View. buttonType needs an explicit class of Button, so with no
    // class the name is "View" and buttonType fails.
    const std::string className = classValue == description.end() ? "View" : classValue->get<std::string>();
    if (description.contains("buttonType")) {
        ButtonType type = ButtonType::Custom;
        const json& named = description["buttonType"];
        const auto found = std::find_if(kButtonTypes.begin(), kButtonTypes.end(),
                                        [&](const auto& entry) { return named == entry.first; });
        if (className != "Button" || found == kButtonTypes.end()) {
            fail(path + "/buttonType", "a button type (custom, system, infoLight, ...) of class Button");
            return nullptr;
        }
        type = found->second;
        // Typed buttons come from Button::buttonWithType and never go through the class registry.
        return Button::buttonWithType(type);
    }
    const auto* factory = LayoutClassRegistry::shared().viewFactory(className);
    if (!factory) {
        fail(path + "/class", "unknown view class \"" + className + "\"");
        return nullptr;
    }
    // Other classes come from the shared registry's factory for that name. A factory that returns
    // null is reported as a failure at this path.
    LMRef<View> view = (*factory)();
    if (!view)
        fail(path, "class \"" + className + "\" made no view");
    return view;
}

LMRef<View> LayoutBuilder::makeTree(const json& description, const std::string& path, size_t nesting)
{
    if (!description.is_object()) {
        fail(path, "expects a view object");
        return nullptr;
    }
    LMRef<View> view = makeView(description, path);
    if (!view)
        return nullptr;
    // Views are recorded before their attributes and children, so made_ lists them depth first
    // with each parent before its children.
    made_.push_back(view);
    // Structure keys are skipped here. Attributes run in the object's iteration order, which is
    // sorted by key for nlohmann::json, so with both "center" and "frame" given, setCenter runs
    // before setFrame.
    for (const auto& [key, value] : description.items()) {
        std::string reason;
        if (!isStructureKey(key) && !applyLayoutAttribute(*view, key, value, bundle_, reason)) {
            fail(path + "/" + key, reason);
            return nullptr;
        }
    }
    if (!readConnections(*view, description, path))
        return nullptr;
    const auto subviews = description.find("subviews");
    if (subviews == description.end())
        return view;
    if (!subviews->is_array()) {
        fail(path + "/subviews", "expects an array of views");
        return nullptr;
    }
    // An empty subviews array is allowed at level kMaxViewNesting but a non-empty one is not, so
    // the tree is never deeper than that many levels.
    if (!subviews->empty() && nesting == LayoutFile::kMaxViewNesting) {
        fail(path + "/subviews", "views nest deeper than " + std::to_string(LayoutFile::kMaxViewNesting) + " levels");
        return nullptr;
    }
    // Each child is fully built before it is added. Paths grow as <path>/subviews/0/subviews/2 so
    // that messages point at the exact view.
    for (size_t i = 0; i < subviews->size(); ++i) {
        LMRef<View> subview = makeTree((*subviews)[i], path + "/subviews/" + std::to_string(i), nesting + 1);
        if (!subview)
            return nullptr;
        view->addSubview(subview.get());
    }
    return view;
}

bool LayoutBuilder::readConnections(View& view, const json& description, const std::string& path)
{
    if (description.contains("id")) {
        const json& id = description["id"];
        // Ids must be strings used once in the file. ids_ keeps a reference to the view so
        // "id.name" references can reach it in connect.
        if (!id.is_string() || ids_.count(id.get<std::string>()))
            return fail(path + "/id", "expects a name used once in the file");
        ids_[id.get<std::string>()] = LMRef<View>(&view);
    }
    if (description.contains("outlet")) {
        const json& outlet = description["outlet"];
        if (!outlet.is_string())
            return fail(path + "/outlet", "expects an outlet name");
        // An events value of 0 marks this as an outlet. It is only checked and set later, in
        // connect.
        addConnection(outlet.get<std::string>(), &view, 0, path + "/outlet");
    }
    if (description.contains("constraints") && !readConstraints(view, description["constraints"], path + "/constraints"))
        return false;
    return !description.contains("actions") || readActions(view, description["actions"], path + "/actions");
}

bool LayoutBuilder::readConstraints(View& view, const json& constraints, const std::string& path)
{
    if (!constraints.is_array())
        return fail(path, "expects an array of constraints");
    for (size_t i = 0; i < constraints.size(); ++i) {
        const json& entry = constraints[i];
        const std::string at = path + "/" + std::to_string(i);
        // "constant" must be a number and "outlet" is optional. "id" may be a string or absent,
        // because its default is a string. For example, {"constant": 8, "outlet": "gap"} adds a
        // constraint with an empty id and constant 8, then queues outlet gap on the owner.
        if (!entry.is_object() || !entry.value("constant", json()).is_number() ||
            !entry.value("id", json("")).is_string())
            return fail(at, "expects {\"constant\": number, \"id\": name, \"outlet\": name}");
        auto constraint = LayoutConstraint::constraint(entry.value("id", std::string()), entry["constant"].get<double>());
        view.addConstraint(constraint.get());
        if (entry.contains("outlet")) {
            if (!entry["outlet"].is_string())
                return fail(at + "/outlet", "expects an outlet name");
            addConnection(entry["outlet"].get<std::string>(), constraint.get(), 0, at + "/outlet");
        }
    }
    return true;
}

bool LayoutBuilder::readActions(View& view, const json& actions, const std::string& path)
{
    // The class is checked before the array shape, so actions on a non-control fail even when the
    // array is empty.
    auto* control = dynamic_cast<Control*>(&view);
    if (!control)
        return fail(path, "actions need a control (a button, slider, switch, page control or text field)");
    if (!actions.is_array())
        return fail(path, "expects an array of {\"event\": ..., \"action\": ...}");
    for (size_t i = 0; i < actions.size(); ++i) {
        const json& entry = actions[i];
        const std::string at = path + "/" + std::to_string(i);
        uint64_t event = 0;
        if (!entry.is_object() || !entry.value("event", json()).is_string() || !entry.value("action", json()).is_string())
            return fail(at, "expects {\"event\": name, \"action\": name}");
        if (!controlEventNamed(entry["event"].get<std::string>(), event))
            return fail(at + "/event", "unknown control event " + entry["event"].dump());
        // Only the control and its event mask are queued here. The action itself is looked up in
        // connect.
        addConnection(entry["action"].get<std::string>(), control, event, at + "/action");
    }
    return true;
}

void LayoutBuilder::addConnection(const std::string& reference, LMObject* object, uint64_t events,
                                  const std::string& path)
{
    // "name" is the owner's; "id.name" belongs to the view with that id.
    const size_t dot = reference.find('.');
    // The reference is split at the first dot. "save" gives target "" and name save, "list.reload"
    // gives target list and name reload, and "a.b.c" gives target a and name b.c.
    Connection connection;
    connection.target = dot == std::string::npos ? "" : reference.substr(0, dot);
    connection.name = dot == std::string::npos ? reference : reference.substr(dot + 1);
    connection.object = LMRef<LMObject>(object);
    connection.events = events;
    connection.path = path;
    connections_.push_back(std::move(connection));
}

const LayoutBindings* LayoutBuilder::bindingsOf(const std::string& target)
{
    // An empty target means the owner passed to the constructor.
    if (target.empty())
        return &owner_;
    const auto view = ids_.find(target);
    if (view == ids_.end())
        return nullptr;
    // A view registers its bindings once, on the first reference to its id. They are cached in
    // idBindings_ for every later connection to that id.
    auto [bindings, added] = idBindings_.try_emplace(target);
    if (added)
        view->second->registerBindings(bindings->second);
    return &bindings->second;
}

bool LayoutBuilder::check(const Connection& c)
{
    // The checks run in order: first that the id exists, then that the action exists for an
    // action, or that the outlet exists and accepts the object's class for an outlet.
    const LayoutBindings* bindings = bindingsOf(c.target);
    const std::string holder = c.target.empty() ? "the owner" : "view \"" + c.target + "\"";
    if (!bindings)
        return fail(c.path, "no view with id \"" + c.target + "\"");
    // A nonzero events mask marks an action. Only the action's existence is checked, since any
    // action takes the sending control.
    if (c.events)
        return bindings->findAction(c.name) || fail(c.path, holder + " has no action \"" + c.name + "\"");
    if (!bindings->hasOutlet(c.name))
        return fail(c.path, holder + " has no outlet \"" + c.name + "\"");
    if (!bindings->outletAccepts(c.name, c.object.get()))
        return fail(c.path, "outlet \"" + c.name + "\" takes a " + bindings->outletClassName(c.name));
    return true;
}

bool LayoutBuilder::connect()
{
    // All connections are checked before any is applied, so one bad reference leaves every outlet
    // and control unchanged.
    for (const Connection& c : connections_) {
        if (!check(c))
            return false;
    }
    for (const Connection& c : connections_) {
        // check has already succeeded for this connection, so the lookup here finds bindings.
        const LayoutBindings& bindings = *bindingsOf(c.target);
        if (!c.events) {
            bindings.setOutlet(c.name, c.object.get());
            continue;
        }
        // The action is copied into the control's handler, so the handler does not depend on the
        // bindings table staying alive. Only readActions queues nonzero events, and always with a
        // Control, which is what the static_cast relies on.
        LayoutBindings::Action call = *bindings.findAction(c.name);
        static_cast<Control*>(c.object.get())->addAction([call](Control* sender) { call(sender); }, c.events);
    }
    return true;
}
