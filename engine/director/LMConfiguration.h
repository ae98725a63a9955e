#pragma once
// What the engine knows about the GL implementation and the system, read once: limits,
// extensions and the packed system version.

#include "LMObject.h"
#include "LMSingleton.h"

#include <cstdint>
#include <string>
#include <string_view>

// Whether a blank-separated extension list holds exactly this name (a prefix is not enough).
bool lmExtensionListed(std::string_view extensions, std::string_view name);

class LMConfiguration : public LMObject {
public:
    // Made on first use, which must happen while a GL context is current.
    static LMConfiguration* sharedConfiguration();
    static void purgeSharedConfiguration();

    // Exact name in the GL extension string.
    bool checkForGLExtension(std::string_view name) const;

    int32_t maxTextureSize() const { return maxTextureSize_; }
    int32_t maxModelviewStackDepth() const { return maxModelviewStackDepth_; }
    bool supportsPVRTC() const { return supportsPVRTC_; }
    bool supportsNPOT() const { return supportsNPOT_; }
    bool supportsBGRA8888() const { return supportsBGRA8888_; }
    bool supportsDiscardFramebuffer() const { return supportsDiscardFramebuffer_; }
    // One byte per version component, most significant first: "4.3.2" is 0x04030200.
    uint32_t OSVersion() const { return OSVersion_; }
    int32_t maxSamplesAllowed() const { return maxSamplesAllowed_; }

    // The packing of OSVersion for any version string.
    static uint32_t packVersion(std::string_view version);
    // The implementation's maximum multisample count, 0 without multisample support.
    static int32_t queryMaxSamples();

protected:
    LMConfiguration();
    ~LMConfiguration() override = default;
    virtual bool init();

private:
    static LMSingleton<LMConfiguration> shared_;

    int32_t maxTextureSize_ = 0;
    int32_t maxModelviewStackDepth_ = 0;
    bool supportsPVRTC_ = false;
    bool supportsNPOT_ = false;
    bool supportsBGRA8888_ = false;
    bool supportsDiscardFramebuffer_ = false;
    uint32_t OSVersion_ = 0;
    int32_t maxSamplesAllowed_ = 0;
};

// Prints a pending GL error as "OpenGL error 0x%04X in <where>".
void lmCheckGLError(const char* where);
