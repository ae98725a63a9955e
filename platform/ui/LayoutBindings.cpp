/*
 * Looks up the outlet and action tables that an owner fills through the header's templates. An
 * outlet is set through the setter stored with it, and class names for messages come from
 * demangled typeid names.
 */
#include "LayoutBindings.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>

bool LayoutBindings::outletAccepts(const std::string& name, LMObject* object) const
{
    const auto found = outlets_.find(name);
    return found != outlets_.end() && found->second.accepts(object);
}

bool LayoutBindings::setOutlet(const std::string& name, LMObject* object) const
{
    if (!outletAccepts(name, object))
        return false;
    outlets_.find(name)->second.set(object);
    return true;
}

std::string LayoutBindings::outletClassName(const std::string& name) const
{
    const auto found = outlets_.find(name);
    if (found == outlets_.end())
        return "";
    // When demangling fails the raw typeid name is returned, and an unknown outlet gives an empty
    // string.
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(found->second.typeName, nullptr, nullptr, &status), std::free);
    return status == 0 ? demangled.get() : found->second.typeName;
}

const LayoutBindings::Action* LayoutBindings::findAction(const std::string& name) const
{
    const auto found = actions_.find(name);
    return found == actions_.end() ? nullptr : &found->second;
}
