/*
 * Plays a named effect through the shared engine, dropping it while the audio manager is still
 * initialising.
 */
#include "sound/InterfaceSound.h"

#include "echora/ECAudioManager.h"
#include "echora/SimpleAudioEngine.h"

void playInterfaceSound(const char* name)
{
    if (ECAudioManager::sharedManagerState() == ECManagerInitialising)
        return;
    SimpleAudioEngine::sharedEngine()->playEffect(name);
}
