#include "echora/NVSoundMgr.h"

#include "Log.h"

#include <AL/alc.h>

#include <cstdlib>

namespace {

constexpr size_t kInitialSoundCapacity = 3;

std::string keyOf(const std::string& name, const std::string& extension)
{
    return name + "." + extension;
}

// Ends the process's OpenAL context, which outlives every manager.
void NVSoundMgrAtExit()
{
    ALCcontext* context = alcGetCurrentContext();
    if (!context)
        return;
    ALCdevice* device = alcGetContextsDevice(context);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

} // namespace

constinit LMSingleton<NVSoundMgr> NVSoundMgr::shared_;

LMRef<NVSoundMgr> NVSoundMgr::sharedSoundManager()
{
    return shared_.retained([] { return lmInit(new NVSoundMgr, &NVSoundMgr::init); });
}

void NVSoundMgr::purgeSharedSoundManager()
{
    shared_.purge();
}

NVSoundMgr::NVSoundMgr()
{
    shared_.refuseSecond();
}

bool NVSoundMgr::init()
{
    sounds_.reserve(kInitialSoundCapacity);
    soundsMasterGain_ = 1.0f;
    initOpenAL();
    initListener();
    return true;
}

void NVSoundMgr::initOpenAL()
{
    // One context per process: a manager made again after a purge keeps the one already current.
    if (!alcGetCurrentContext()) {
        if (ALCdevice* device = alcOpenDevice(nullptr)) {
            if (ALCcontext* context = alcCreateContext(device, nullptr))
                alcMakeContextCurrent(context);
            else
                alcCloseDevice(device);
        }
    }
    static std::once_flag exitHandler;
    std::call_once(exitHandler, [] { std::atexit(NVSoundMgrAtExit); });
    alGetError();
}

void NVSoundMgr::initListener()
{
    setListener(NVSoundListener::listener().get());
}

NVSoundSource* NVSoundMgr::addSound(const std::string& name, const std::string& extension, Point position, bool looped)
{
    LMRef<NVSoundSource> source = NVSoundSource::sourceWithPosition(position, name, extension, looped);
    if (!source)
        return nullptr;
    NVSoundSource* added = source.get();
    sounds_[keyOf(name, extension)] = std::move(source);
    return added;
}

NVSoundSource* NVSoundMgr::addSound(const std::string& name, Point position, bool looped)
{
    return addSound(name, "wav", position, looped);
}

NVSoundSource* NVSoundMgr::sound(const std::string& name, const std::string& extension) const
{
    const auto found = sounds_.find(keyOf(name, extension));
    return found == sounds_.end() ? nullptr : found->second.get();
}

NVSoundSource* NVSoundMgr::sound(const std::string& name) const
{
    return sound(name, "wav");
}

bool NVSoundMgr::play(const std::string& name, const std::string& extension)
{
    NVSoundSource* source = sound(name, extension);
    if (!source)
        return false;
    source->playAtListenerPosition();
    return true;
}

bool NVSoundMgr::play(const std::string& name)
{
    return play(name, "wav");
}

bool NVSoundMgr::stop(const std::string& name, const std::string& extension)
{
    NVSoundSource* source = sound(name, extension);
    if (!source)
        return false;
    source->stop();
    return true;
}

bool NVSoundMgr::stop(const std::string& name)
{
    return stop(name, "wav");
}

LMRef<NVSoundListener> NVSoundMgr::listener() const
{
    std::lock_guard lock(listenerMutex_);
    return listener_;
}

void NVSoundMgr::setListener(NVSoundListener* listener)
{
    LMRef<NVSoundListener> kept(listener);
    std::lock_guard lock(listenerMutex_);
    listener_.swap(kept);
}
