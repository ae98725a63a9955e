#pragma once
// The interfaces of anything the audio system can mute, disable or drive, and a group that
// mutes or disables several such objects at once.
#include "LMObject.h"
#include <vector>

// Mute keeps a thing running silently; disabling stops it and refuses new plays.
class ECAudioInterruptProtocol {
public:
    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;

protected:
    ~ECAudioInterruptProtocol() = default;
};

// Transport of a sound the caller drives itself; each call answers whether it worked.
class ECAudioTransportProtocol {
public:
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;

protected:
    ~ECAudioTransportProtocol() = default;
};

// Passes its mute and enabled values on to every member; members are retained.
class ECAudioInterruptTargetGroup : public LMObject, public ECAudioInterruptProtocol {
public:
    static LMRef<ECAudioInterruptTargetGroup> create();

    // The new member first gets the group's current values. An object that is not an
    // interrupt target is ignored.
    void addAudioInterruptTarget(LMObject* target);
    // Removes that very object (not one that merely compares equal).
    void removeAudioInterruptTarget(LMObject* target);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

protected:
    ECAudioInterruptTargetGroup() { children_.reserve(32); }

private:
    struct Member {
        LMRef<LMObject> object;
        ECAudioInterruptProtocol* target;
    };
    bool mute_ = false;
    bool enabled_ = true;
    std::vector<Member> children_;
};
