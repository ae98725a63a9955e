#pragma once
// The names a layout file may connect to on its owner: outlets (fields that receive a view made
// from the file) and actions (handlers that a control calls for an event). An owner registers
// its table once; the loader checks every name the file uses against it.

#include "LMObject.h"

#include <functional>
#include <map>
#include <typeinfo>
#include <string>

class View;

class LayoutBindings {
public:
    using Action = std::function<void(View* sender)>;

    // An owning field.
    template <class T>
    void outlet(const std::string& name, LMRef<T>& field)
    {
        outlets_[name] = {[&field](View* view) { return assign(field, view); }, typeid(T).name()};
    }
    // A non-owning field (the view is kept alive by its superview).
    template <class T>
    void outlet(const std::string& name, T*& field)
    {
        outlets_[name] = {[&field](View* view) {
                              T* typed = dynamic_cast<T*>(view);
                              field = typed;
                              return typed != nullptr || view == nullptr;
                          },
                          typeid(T).name()};
    }
    void action(const std::string& name, Action action) { actions_[name] = std::move(action); }

    bool hasOutlet(const std::string& name) const { return outlets_.count(name) != 0; }
    // Sets the outlet; false when there is no such outlet or the view is not of the field's class.
    [[nodiscard]] bool setOutlet(const std::string& name, View* view) const;
    // The outlet's expected class, for error messages.
    std::string outletClassName(const std::string& name) const;
    // Null when there is no such action.
    const Action* findAction(const std::string& name) const;

private:
    struct Outlet {
        std::function<bool(View*)> set;
        const char* typeName = "";
    };

    template <class T>
    static bool assign(LMRef<T>& field, View* view)
    {
        T* typed = dynamic_cast<T*>(view);
        field = LMRef<T>(typed);
        return typed != nullptr || view == nullptr;
    }

    std::map<std::string, Outlet> outlets_;
    std::map<std::string, Action> actions_;
};
