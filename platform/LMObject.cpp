/*
 * Describes an object by its demangled class name and address, and turns the type names the
 * runtime reports into readable ones.
 */
#include "LMObject.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

std::string LMObject::description() const
{
    char text[160];
    std::snprintf(text, sizeof text, "<%s = %p>", lmTypeName(typeid(*this)).c_str(), static_cast<const void*>(this));
    return text;
}

std::string lmTypeName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    // A nonzero status means demangling failed, and the raw mangled name is answered instead.
    return status == 0 ? name.get() : type.name();
}
