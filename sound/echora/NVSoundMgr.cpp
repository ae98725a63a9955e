#include "echora/NVSoundMgr.h"

#include "echora/NVContextScope.h"

#include "Log.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <atomic>
#include <cstdlib>
#include <memory>

namespace {

constexpr size_t kInitialSoundCapacity = 3;

std::string keyOf(const std::string& name, const std::string& extension)
{
    return name + "." + extension;
}

// The managers' own context: made by the first, kept by later ones, ended at process exit.
std::atomic<ALCcontext*> ownContext{nullptr};
// Lets the own context's device sleep; made before the context is published, ended before it.
std::unique_ptr<ECDevicePause> ownDevicePause;

// Ends the managers' own context and device, and no other: another context may be current.
void NVSoundMgrAtExit()
{
    ALCcontext* context = ownContext.exchange(nullptr);
    if (!context)
        return;
    ownDevicePause.reset();
    ALCdevice* device = alcGetContextsDevice(context);
    // The thread's context first: making no context current would also clear it.
    if (alcGetThreadContext() == context)
        alcSetThreadContext(nullptr);
    if (alcGetCurrentContext() == context)
        alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

ALCcontext* createOwnContext()
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context)
        alcCloseDevice(device);
    return context;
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

ALCcontext* NVSoundMgr::openALContext()
{
    return ownContext.load();
}

ECDevicePause* NVSoundMgr::devicePause()
{
    return ownContext.load() ? ownDevicePause.get() : nullptr;
}

void NVSoundMgr::initOpenAL()
{
    static LMMutex opening;
    {
        LMLockGuard lock(opening);
        if (!ownContext.load()) {
            ALCcontext* context = createOwnContext();
            if (context)
                ownDevicePause = std::make_unique<ECDevicePause>(alcGetContextsDevice(context));
            ownContext.store(context);
        }
    }
    static std::once_flag exitHandler;
    std::call_once(exitHandler, [] { std::atexit(NVSoundMgrAtExit); });
    // Made current only when none is, so that an effects engine's context stays current for its
    // own calls; this manager's calls run in its context either way (NVContextScope).
    if (!alcGetCurrentContext())
        alcMakeContextCurrent(ownContext.load());
    NVContextScope scope;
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
    LMLockGuard lock(listenerMutex_);
    return listener_;
}

void NVSoundMgr::setListener(NVSoundListener* listener)
{
    LMRef<NVSoundListener> kept(listener);
    LMLockGuard lock(listenerMutex_);
    listener_.swap(kept);
}
