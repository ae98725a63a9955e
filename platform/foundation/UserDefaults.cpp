/*
 * Keeps the user's settings in memory behind `mutex_` and mirrors them in a
 * `SharedPropertyListFile`. The constructor reads the file once. Each write records its key in
 * `changedKeys_` and schedules one end-of-turn hook on the main run loop. That hook, the
 * destructor or a direct call runs `synchronize`, which puts only the changed keys into what is on
 * disk under the file's exclusive lock and then adopts the merged result. A read failure sets
 * `writeBlocked_`, and from then on this store never writes.
 */
#include "UserDefaults.h"

#include "FileSystem.h"
#include "LMSingleton.h"
#include "Log.h"
#include "RunLoop.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

// The shared store, made on demand by `standardUserDefaults` and dropped by
// `resetStandardUserDefaults`.
constinit LMSingleton<UserDefaults> gStandard;
LMMutex gFolderOverrideMutex;
std::optional<std::string> gFolderOverride LM_GUARDED_BY(gFolderOverrideMutex);

std::string standardFolder()
{
    LMLockGuard lock(gFolderOverrideMutex);
    return gFolderOverride.value_or(userDataDirectory());
}

} // namespace

LMRef<UserDefaults> UserDefaults::standardUserDefaults()
{
    // The folder is read inside the factory, so a store takes whatever override was in force when
    // it was made.
    return gStandard.retained([] { return LMRef<UserDefaults>::adopt(new UserDefaults(standardFolder())); });
}

void UserDefaults::resetStandardUserDefaults(std::optional<std::string> folder)
{
    {
        LMLockGuard lock(gFolderOverrideMutex);
        gFolderOverride = std::move(folder);
    }
    // The override is set before the purge, so a store made after the purge already sees the new
    // folder.
    gStandard.purge();
}

UserDefaults::UserDefaults(std::string folder)
    : folder_(std::move(folder)), filePath_(folder_ + "/" + kFileName), file_(filePath_, "UserDefaults")
{
    LMLockGuard lock(mutex_);
    load();
}

UserDefaults::~UserDefaults()
{
    // Writes whatever is still pending; if the file was never readable, this does nothing and
    // answers false.
    synchronize();
}

void UserDefaults::load()
{
    // A damaged file is moved aside and the store starts empty. One that could not be read may
    // still be good (a transient error, a permission): it is kept, and this run never writes over it.
    std::optional<PropertyValue::Dictionary> stored = file_.read();
    // A failed read leaves `values_` empty and blocks every later `synchronize`; nothing in this
    // class clears the block.
    if (stored)
        values_ = std::move(*stored);
    else
        writeBlocked_ = true;
}

const PropertyValue* UserDefaults::lookUp(const std::string& key) const
{
    // Stored values hide registered ones, so removing a key brings its registered fall-back back
    // into view.
    if (auto found = values_.find(key); found != values_.end())
        return &found->second;
    if (auto found = registered_.find(key); found != registered_.end())
        return &found->second;
    return nullptr;
}

std::optional<PropertyValue> UserDefaults::objectForKey(const std::string& key) const
{
    LMLockGuard lock(mutex_);
    const PropertyValue* value = lookUp(key);
    if (!value)
        return std::nullopt;
    return *value;
}

bool UserDefaults::boolForKey(const std::string& key) const
{
    LMLockGuard lock(mutex_);
    const PropertyValue* value = lookUp(key);
    return value && value->boolValue();
}

int64_t UserDefaults::integerForKey(const std::string& key) const
{
    LMLockGuard lock(mutex_);
    const PropertyValue* value = lookUp(key);
    return value ? value->integerValue() : 0;
}

float UserDefaults::floatForKey(const std::string& key) const
{
    return static_cast<float>(doubleForKey(key));
}

double UserDefaults::doubleForKey(const std::string& key) const
{
    LMLockGuard lock(mutex_);
    const PropertyValue* value = lookUp(key);
    return value ? value->doubleValue() : 0;
}

std::string UserDefaults::stringForKey(const std::string& key) const
{
    LMLockGuard lock(mutex_);
    const PropertyValue* value = lookUp(key);
    return value ? value->stringValue() : std::string();
}

void UserDefaults::setBool(const std::string& key, bool value)
{
    setObject(key, PropertyValue(value));
}

void UserDefaults::setInteger(const std::string& key, int64_t value)
{
    setObject(key, PropertyValue(value));
}

void UserDefaults::setFloat(const std::string& key, float value)
{
    setObject(key, PropertyValue(value));
}

void UserDefaults::setDouble(const std::string& key, double value)
{
    setObject(key, PropertyValue(value));
}

void UserDefaults::setObject(const std::string& key, PropertyValue value)
{
    LMLockGuard lock(mutex_);
    values_[key] = std::move(value);
    markChanged(key);
}

int64_t UserDefaults::incrementIntegerForKey(const std::string& key)
{
    LMLockGuard lock(mutex_);
    const PropertyValue* stored = lookUp(key);
    // The current value counts registered defaults too: a registered 5 is stored as 6.
    const int64_t count = incrementedCount(stored ? stored->integerValue() : 0);
    values_[key] = PropertyValue(count);
    markChanged(key);
    return count;
}

void UserDefaults::removeObjectForKey(const std::string& key)
{
    LMLockGuard lock(mutex_);
    // Marked even when this store holds no such key: another process may have saved one.
    values_.erase(key);
    markChanged(key);
}

void UserDefaults::registerDefaults(const PropertyValue::Dictionary& defaults)
{
    LMLockGuard lock(mutex_);
    for (const auto& [key, value] : defaults)
        registered_[key] = value;
}

void UserDefaults::markChanged(const std::string& key)
{
    changedKeys_.insert(key);
    // One write is pending at a time. Keys changed before it runs are picked up, because it reads
    // `changedKeys_` only when it runs.
    if (writeScheduled_)
        return;
    // An ended main loop refuses the write: the next change or `synchronize` tries again.
    writeScheduled_ = RunLoop::main()->performAtEndOfTurn([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired())
            return;
        {
            LMLockGuard lock(mutex_);
            // Cleared before the write, so a change made during `synchronize` can schedule another
            // one.
            writeScheduled_ = false;
        }
        synchronize();
    });
}

bool UserDefaults::synchronize()
{
    LMLockGuard lock(mutex_);
    if (writeBlocked_)
        return false;
    if (changedKeys_.empty())
        return true;
    // The lock file and the file both live in `folder_`, so it must exist before `update` can take
    // the lock.
    if (!makeDirectories(folder_))
        return false;
    // What this process changed, taken out under the lock the merge below cannot be seen to hold:
    // the new value, or none for a removal.
    std::vector<std::pair<std::string, std::optional<PropertyValue>>> changes;
    for (const std::string& key : changedKeys_) {
        const auto mine = values_.find(key);
        changes.emplace_back(key, mine != values_.end() ? std::optional(mine->second) : std::nullopt);
    }
    PropertyValue::Dictionary merged;
    const bool written = file_.update([&changes, &merged](PropertyValue::Dictionary& stored) {
        for (const auto& [key, value] : changes) {
            if (value)
                stored[key] = *value;
            else
                stored.erase(key);
        }
        // The disk's entries plus this store's changes, including keys other processes saved,
        // become `values_` below.
        merged = stored;
        return true;
    });
    if (!written)
        return false;
    values_ = std::move(merged);
    changedKeys_.clear();
    writeScheduled_ = false;  // a later change schedules its own write
    return true;
}
