/*
 * Each setter and removeObjectForKey is an update with a fixed answer. update makes the folder
 * owner-only, then hands SharedPropertyListFile a callback that edits the store in place. The
 * store is one dictionary keyed by service, each entry holding that service's own key-value
 * dictionary, so several services share one access-group file. objectForKey only reads.
 */
#include "Keychain.h"

#include "Log.h"
#include "foundation/FileSystem.h"
#include "foundation/SharedPropertyListFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Only scalar types pass. If a Change answers a dictionary or an array, update's callback answers
// false instead of storing it.
bool isStorable(const PropertyValue& value)
{
    using Type = PropertyValue::Type;
    const Type type = value.type();
    return type == Type::String || type == Type::Integer || type == Type::Real || type == Type::Bool;
}

bool isPlainName(const std::string& name)
{
    // A leading dot keeps out ".", ".." and hidden names. With the allowed characters leaving out
    // "/", no name can leave the folder: "../x" fails on its first character.
    if (name.empty() || name[0] == '.')
        return false;
    for (const unsigned char c : name)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

bool makeOwnerOnlyFolder(const std::string& folder)
{
    if (!makeDirectories(folder))
        return false;
    // chmod runs even when the folder already existed, so a folder made with wider permissions is
    // narrowed on every change.
    if (::chmod(folder.c_str(), 0700) != 0) {
        lmLog("Keychain: cannot make %s owner-only: %s", lmLoggablePath(folder).c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

Keychain::Keychain(std::string service, std::string accessGroup)
    : service_(std::move(service)), accessGroup_(std::move(accessGroup))
{
    LMAssert(isPlainName(accessGroup_), "Keychain access group must be a plain name: %s",
             accessGroup_.c_str());
}

std::string Keychain::folderPath()
{
    return sharedDataDirectory() + "/Keychains";
}

std::string Keychain::filePath() const
{
    return folderPath() + "/" + accessGroup_ + ".plist";
}

std::optional<PropertyValue> Keychain::objectForKey(const std::string& key) const
{
    // A read makes and changes nothing: a store in a folder the user may not write is read all the same.
    std::optional<PropertyValue::Dictionary> store = SharedPropertyListFile(filePath(), "Keychain").read();
    if (!store)
        return std::nullopt;
    const auto entries = store->find(service_);
    const PropertyValue* value = entries != store->end() ? entries->second.find(key) : nullptr;
    return value ? std::optional<PropertyValue>(*value) : std::nullopt;
}

bool Keychain::update(const std::string& key, const Change& change)
{
    if (!makeOwnerOnlyFolder(folderPath()))
        return false;
    return SharedPropertyListFile(filePath(), "Keychain").update([&](PropertyValue::Dictionary& store) {
        // operator[] makes an empty entry for a new service. Any non-dictionary value there is
        // replaced by an empty dictionary.
        PropertyValue& entries = store[service_];
        if (!entries.dictionary())
            entries = PropertyValue::Dictionary{};
        PropertyValue::Dictionary& values = *entries.dictionary();
        const auto found = values.find(key);
        // change gets a copy of the current value, so it cannot alter the store except through its
        // answer.
        std::optional<PropertyValue> next = change(found == values.end() ? std::nullopt : std::optional(found->second));
        if (next && !isStorable(*next)) {
            lmLog("Keychain: %s must be a string, a number or a bool; not written", key.c_str());
            return false;
        }
        if (next)
            values[key] = std::move(*next);
        else
            values.erase(key);
        return true;
    });
}

bool Keychain::setBool(const std::string& key, bool value)
{
    return update(key, [value](const auto&) { return PropertyValue(value); });
}

bool Keychain::setInteger(const std::string& key, int64_t value)
{
    return update(key, [value](const auto&) { return PropertyValue(value); });
}

bool Keychain::setDouble(const std::string& key, double value)
{
    return update(key, [value](const auto&) { return PropertyValue(value); });
}

bool Keychain::setString(const std::string& key, const std::string& value)
{
    return update(key, [&value](const auto&) { return PropertyValue(value); });
}

bool Keychain::removeObjectForKey(const std::string& key)
{
    // The empty answer takes the erase branch, so removing an absent key is no error.
    return update(key, [](const auto&) { return std::optional<PropertyValue>(); });
}
