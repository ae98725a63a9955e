#pragma once
// The user's persistent settings: a property-list dictionary kept in "Preferences.plist" in the
// user's data folder, with registered fall-back values and the platform's type coercions.

#include "LMObject.h"
#include "PropertyValue.h"
#include "LMMutex.h"
#include "SharedPropertyListFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

class UserDefaults : public LMObject {
public:
    // The shared store of the user data folder (see userDataDirectory), loaded on first use; any
    // thread may ask, and the reference stays valid through a reset on another thread.
    static LMRef<UserDefaults> standardUserDefaults();
    // Forgets the shared store, which writes its pending changes when its last holder lets it
    // go; the next `standardUserDefaults()` loads afresh from `folder` (tests point it at a
    // temporary folder), or without one from the user data folder.
    static void resetStandardUserDefaults(std::optional<std::string> folder = std::nullopt);

    ~UserDefaults() override;

    // Readers look in the stored values first, then in the registered ones. Missing or
    // non-numeric values read as 0 / NO / "" (see PropertyValue's coercions).
    std::optional<PropertyValue> objectForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    // A string as stored, a number as its text, anything else "".
    std::string stringForKey(const std::string& key) const;

    // Writers change memory at once; the file follows at the end of the main run loop's turn or
    // on `synchronize`. Safe from any thread.
    void setBool(const std::string& key, bool value);
    void setInteger(const std::string& key, int64_t value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setObject(const std::string& key, PropertyValue value);
    // Stores `integerForKey(key)` one higher, held at the largest integer (see incrementedCount),
    // and answers it: a counter that a file set at the end of the range stays there.
    int64_t incrementIntegerForKey(const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Fall-back values for keys that hold nothing; never written to the file.
    void registerDefaults(const PropertyValue::Dictionary& defaults);

    // Writes pending changes now: the keys this store changed go into what is on disk, so keys
    // that another process saved in the meantime stay, and this store then sees them too. Answers
    // false when the file could not be written (the changes stay pending) or when the store
    // refuses to write over a file it could not read, or a bad one it could not move aside.
    bool synchronize();

    // Full path of the backing file.
    const std::string& filePath() const { return filePath_; }

    static constexpr const char* kFileName = "Preferences.plist";

private:
    explicit UserDefaults(std::string folder);
    void load() LM_REQUIRES(mutex_);
    void markChanged(const std::string& key) LM_REQUIRES(mutex_);
    const PropertyValue* lookUp(const std::string& key) const LM_REQUIRES(mutex_);

    std::string folder_;
    std::string filePath_;
    SharedPropertyListFile file_;
    mutable LMMutex mutex_;
    PropertyValue::Dictionary values_ LM_GUARDED_BY(mutex_);
    PropertyValue::Dictionary registered_ LM_GUARDED_BY(mutex_);
    std::set<std::string> changedKeys_ LM_GUARDED_BY(mutex_);  // set or removed since the last write
    bool writeScheduled_ LM_GUARDED_BY(mutex_) = false;
    bool writeBlocked_ LM_GUARDED_BY(mutex_) = false;  // an unread or bad file is still in the way: never overwrite it
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // end-of-turn writes check it
};
