#include "LMObject.h"

#include <cstdio>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

std::string LMObject::description() const
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), std::free);
    char text[160];
    std::snprintf(text, sizeof text, "<%s = %p>", status == 0 ? name.get() : typeid(*this).name(),
                  static_cast<const void*>(this));
    return text;
}
