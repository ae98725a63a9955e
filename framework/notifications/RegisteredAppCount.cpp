/*
 * Reads and increments the shared keychain counter. Both paths read the stored value through
 * countIn, which treats a missing or non-numeric value as no count.
 */
#include "RegisteredAppCount.h"

#include "Log.h"

namespace {

std::optional<int64_t> countIn(const std::optional<PropertyValue>& stored)
{
    if (!stored || !stored->isNumber())
        return std::nullopt;
    return stored->integerValue();
}

} // namespace

std::optional<int64_t> registeredAppCount(const Keychain& keychain)
{
    return countIn(keychain.objectForKey(kNumberOfAppsRegisteredKey));
}

bool incrementRegisteredAppCount(Keychain& keychain)
{
    // The closure receives the currently stored value inside the keychain's update and returns its
    // replacement. A missing or non-numeric count restarts at 1; any other count goes through
    // incrementedCount.
    return keychain.update(kNumberOfAppsRegisteredKey, [](const std::optional<PropertyValue>& stored) {
        const std::optional<int64_t> count = countIn(stored);
        if (!count) {
            lmLog("%s (none)", kNumberOfAppsRegisteredKey);
            return PropertyValue(int64_t{1});
        }
        lmLog("%s %lld", kNumberOfAppsRegisteredKey, static_cast<long long>(*count));
        return PropertyValue(incrementedCount(*count));
    });
}
