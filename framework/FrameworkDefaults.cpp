/*
 * Sets and saves the standard user defaults at once; a failed synchronize is only logged, under
 * the caller's owner label.
 */
#include "FrameworkDefaults.h"

#include "Log.h"
#include "foundation/UserDefaults.h"

#include <utility>

void saveDefaults(const char* owner, const std::string& what)
{
    if (!UserDefaults::standardUserDefaults()->synchronize())
        lmLog("%s: could not save %s", owner, what.c_str());
}

void storeDefault(const char* owner, const std::string& key, PropertyValue value)
{
    UserDefaults::standardUserDefaults()->setObject(key, std::move(value));
    saveDefaults(owner, key);
}
