#include "Selector.h"

#include <mutex>
#include <string>
#include <unordered_set>

const char* Selector::intern(std::string_view name)
{
    static std::mutex mutex;
    static std::unordered_set<std::string> names;
    std::lock_guard lock(mutex);
    return names.emplace(name).first->c_str();
}
