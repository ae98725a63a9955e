#pragma once
// The process's audio session: the category that says how our sound mixes with other audio,
// whether the session is active, and the interruptions the system announces. This machine has
// no session to negotiate with, so every call succeeds; tests install a subclass that refuses
// calls, reports other audio or delivers interruptions.
#include "LMObject.h"

#include <cstdint>
#include <string>

inline constexpr const char* AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

// The flag an interruption's end carries when the session should resume.
inline constexpr uint64_t kECAudioSessionShouldResume = 1;

// Told of interruptions, on the thread that delivers them (the main thread).
class ECAudioSessionDelegate {
public:
    virtual void beginInterruption() = 0;
    virtual void endInterruptionWithFlags(uint64_t flags) = 0;

protected:
    ~ECAudioSessionDelegate() = default;
};

class ECAudioSession : public LMObject {
public:
    static LMRef<ECAudioSession> sharedInstance();
    // Replaces the shared session (tests); null puts a plain one back at the next ask.
    static void setSharedInstance(LMRef<ECAudioSession> session);

    virtual bool setCategory(const std::string& category);
    virtual bool setActive(bool active);
    // The session's 32-bit "other audio is playing" property.
    virtual uint32_t otherAudioIsPlaying() const { return 0; }
    // The current output route; empty when there is none.
    virtual std::string audioRoute() const { return "Speaker"; }
    // How a caller waits between retries of a refused activation.
    virtual void waitBeforeRetry(double seconds);

    const std::string& category() const { return category_; }
    bool isActive() const { return active_; }

    // Not retained: the delegate clears itself before it goes.
    void setDelegate(ECAudioSessionDelegate* delegate) { delegate_ = delegate; }
    ECAudioSessionDelegate* delegate() const { return delegate_; }

    // Deliver an interruption to the delegate, as the system would.
    void beginInterruption();
    void endInterruption(uint64_t flags);

protected:
    ECAudioSession() = default;

private:
    std::string category_ = AVAudioSessionCategorySoloAmbient;
    bool active_ = false;
    ECAudioSessionDelegate* delegate_ = nullptr;
};
