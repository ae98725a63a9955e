#pragma once
// The names a layout file may connect to on its owner: outlets (fields that receive a view or a
// constraint made from the file) and actions (handlers that a control calls for an event). An
// owner registers its table when it loads; the loader checks every name the file uses against it.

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
        outlets_[name] = {[&field](LMObject* object) { field = LMRef<T>(dynamic_cast<T*>(object)); },
                          &accepts<T>, typeid(T).name()};
    }
    // A non-owning field (the object is kept alive by the view tree).
    template <class T>
    void outlet(const std::string& name, T*& field)
    {
        outlets_[name] = {[&field](LMObject* object) { field = dynamic_cast<T*>(object); }, &accepts<T>,
                          typeid(T).name()};
    }
    void action(const std::string& name, Action action) { actions_[name] = std::move(action); }

    bool hasOutlet(const std::string& name) const { return outlets_.count(name) != 0; }
    // Whether the outlet exists and `object` is of its field's class.
    bool outletAccepts(const std::string& name, LMObject* object) const;
    // Sets the outlet; false (changing nothing) when `outletAccepts` is false.
    bool setOutlet(const std::string& name, LMObject* object) const;
    // The outlet's expected class, for error messages.
    std::string outletClassName(const std::string& name) const;
    // Null when there is no such action.
    const Action* findAction(const std::string& name) const;

private:
    struct Outlet {
        std::function<void(LMObject*)> set;
        bool (*accepts)(LMObject*) = nullptr;
        const char* typeName = "";
    };

    template <class T>
    static bool accepts(LMObject* object)
    {
        return object == nullptr || dynamic_cast<T*>(object) != nullptr;
    }

    std::map<std::string, Outlet> outlets_;
    std::map<std::string, Action> actions_;
};
