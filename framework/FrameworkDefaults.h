#pragma once
// The framework's writes to the user defaults are saved at once rather than at the end of the
// run loop's turn; a save that fails is logged, and the change stays pending in the store.

#include "foundation/PropertyValue.h"

#include <string>

// Saves the user defaults now; a failure is logged as "<owner>: could not save <what>".
void saveDefaults(const char* owner, const std::string& what);

// Sets `key` to `value` and saves, logging a failure under `key`.
void storeDefault(const char* owner, const std::string& key, PropertyValue value);
