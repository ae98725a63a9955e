/*
 * Creates and destroys a second OpenAL context on the device of a working sound engine that
 * already has a context, and detaches it from the calling thread first.
 */
#include "echora/ECStreamContext.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

LMRef<ECStreamContext> ECStreamContext::createForEngine(ECSoundEngine* engine)
{
    if (!engine || !engine->functioning() || !engine->openALContext())
        return nullptr;
    ALCcontext* context = alcCreateContext(alcGetContextsDevice(engine->openALContext()), nullptr);
    if (!context)
        return nullptr;
    auto made = LMRef<ECStreamContext>::adopt(new ECStreamContext);
    made->engine_ = LMRef<ECSoundEngine>(engine);
    made->context_ = context;
    return made;
}

ECStreamContext::~ECStreamContext()
{
    // Only the calling thread's binding can be cleared here, so the context is no longer current
    // on this thread when it is destroyed.
    if (alcGetThreadContext() == context_)
        alcSetThreadContext(nullptr);
    alcDestroyContext(context_);
    // engine_ goes after the context: its end closes the device.
}
