/*
 * Copies the shared configuration's texture limits into a plain LMTextureSupport value, so callers
 * can keep and compare it without touching the configuration again.
 */
#include "textures/LMTextureSupport.h"

#include "director/LMConfiguration.h"

LMTextureSupport lmCurrentTextureSupport()
{
    const LMConfiguration* configuration = LMConfiguration::sharedConfiguration();
    return {
        .maxTextureSize = configuration->maxTextureSize(),
        .supportsPVRTC = configuration->supportsPVRTC(),
        .supportsNPOT = configuration->supportsNPOT(),
        .supportsBGRA8888 = configuration->supportsBGRA8888(),
    };
}
