#pragma once
// Makes the view tree that a layout file describes, then binds its outlets and actions to the
// owner (or to a view of the tree named by its "id"). Internal to LayoutFile; one builder per
// tree.

#include "Control.h"
#include "LayoutBindings.h"
#include "View.h"
#include "foundation/Bundle.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

class LayoutBuilder {
public:
    LayoutBuilder(std::string fileName, const Bundle& bundle, const LayoutBindings& owner);

    // The tree of `description` (found at `path` in the file), bound and awake; null on the first
    // error, which `error()` then gives as "<file>: <path>: <reason>".
    LMRef<View> build(const nlohmann::json& description, const std::string& path);
    const std::string& error() const { return error_; }

private:
    // A connection found while building, made once the whole tree (and every "id") exists.
    struct Connection {
        std::string target;    // "" for the owner, else a view's id
        std::string name;      // outlet or action name
        LMRef<LMObject> object;  // the outlet's value, or the control of an action
        uint64_t events = 0;   // 0 for an outlet
        std::string path;
    };

    // `nesting` counts the views from the root down to this one (the root is 1).
    LMRef<View> makeTree(const nlohmann::json& description, const std::string& path, size_t nesting);
    LMRef<View> makeView(const nlohmann::json& description, const std::string& path);
    bool readConnections(View& view, const nlohmann::json& description, const std::string& path);
    bool readConstraints(View& view, const nlohmann::json& constraints, const std::string& path);
    bool readActions(View& view, const nlohmann::json& actions, const std::string& path);
    void addConnection(const std::string& reference, LMObject* object, uint64_t events, const std::string& path);
    // Checks every connection, then makes them all, so a failed load leaves the owner untouched.
    bool connect();
    bool check(const Connection& connection);
    // The bindings a connection's target offers; null when the id names no view.
    const LayoutBindings* bindingsOf(const std::string& target);
    bool fail(const std::string& path, const std::string& reason);

    std::string fileName_;
    const Bundle& bundle_;
    const LayoutBindings& owner_;
    std::map<std::string, LMRef<View>> ids_;
    std::map<std::string, LayoutBindings> idBindings_;
    std::vector<Connection> connections_;
    std::vector<LMRef<View>> made_;  // in the order made, for the awake calls
    std::string error_;
};
