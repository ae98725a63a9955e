/*
 * Reads GL limits, extensions and the system version into the shared configuration, and provides
 * the extension matcher and GL error logging that the renderer code uses. sharedConfiguration
 * builds the instance on first call through init, which needs a current GL context. The extension
 * string is copied into a function-local static by the first init that sees one, and it is kept
 * across purges, so checkForGLExtension answers from that copy afterwards.
 */
#include "director/LMConfiguration.h"

#include "foundation/DeviceProfile.h"
#include "Log.h"
#include "gl/GLContext.h"
#include "gl/GLES.h"

#include <cstdlib>

namespace {

// Kept for the process once read.
std::string& glExtensionString()
{
    static std::string extensions;
    return extensions;
}

int32_t glInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

constinit LMSingleton<LMConfiguration> LMConfiguration::shared_;

bool lmExtensionListed(std::string_view extensions, std::string_view name)
{
    // An empty name would otherwise match the empty token between two adjacent blanks or at either
    // end of the list.
    if (name.empty())
        return false;
    size_t start = 0;
    // The `<=` lets the last token, which has no blank after it, be compared. For "A B" and name
    // "B", start 0 gives "A", start 2 gives "B" and matches; "GL_X" never matches "GL_X_Y".
    while (start <= extensions.size()) {
        size_t end = extensions.find(' ', start);
        if (end == std::string_view::npos)
            end = extensions.size();
        if (extensions.substr(start, end - start) == name)
            return true;
        start = end + 1;
    }
    return false;
}

void lmCheckGLError(const char* where)
{
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        lmLog("OpenGL error 0x%04X in %s", error, where);
}

LMConfiguration* LMConfiguration::sharedConfiguration()
{
    return shared_.instance([] { return lmInit(new LMConfiguration, &LMConfiguration::init); });
}

void LMConfiguration::purgeSharedConfiguration()
{
    shared_.purge();
}

LMConfiguration::LMConfiguration()
{
    shared_.refuseSecond();
}

uint32_t LMConfiguration::packVersion(std::string_view version)
{
    uint32_t packed = 0;
    // Each component takes one byte, from the top down. For example, "4.3" packs to 0x04030000;
    // after four components the weight reaches 0 and any further ones are ignored. atoi turns a
    // non-numeric component into 0.
    uint32_t weight = 0x1000000;
    size_t start = 0;
    while (start <= version.size() && weight != 0) {
        size_t end = version.find('.', start);
        if (end == std::string_view::npos)
            end = version.size();
        const std::string component(version.substr(start, end - start));
        packed += static_cast<uint32_t>(std::atoi(component.c_str())) * weight;
        weight >>= 8;
        start = end + 1;
    }
    return packed;
}

int32_t LMConfiguration::queryMaxSamples()
{
    // Asking a driver without the extension would only raise an "invalid enum" error.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !lmExtensionListed(extensions, "GL_APPLE_framebuffer_multisample"))
        return 0;
    return glInteger(GL_MAX_SAMPLES_APPLE);
}

bool LMConfiguration::init()
{
    LMAssert(GLContext::hasCurrent(), "LMConfiguration needs a current OpenGL context");
    OSVersion_ = packVersion(DeviceProfile::current().systemVersion);

    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Only the first init that sees a non-null string fills the copy; later inits, after a purge,
    // keep the old one.
    if (glExtensionString().empty() && extensions)
        glExtensionString() = extensions;
    maxTextureSize_ = glInteger(GL_MAX_TEXTURE_SIZE);
    maxModelviewStackDepth_ = glInteger(GL_MAX_MODELVIEW_STACK_DEPTH);
    // Systems older than version 4 (packed below 0x04000000) get 0 without querying GL.
    maxSamplesAllowed_ = OSVersion_ < 0x04000000 ? 0 : queryMaxSamples();

    supportsPVRTC_ = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    supportsNPOT_ = checkForGLExtension("GL_APPLE_texture_2D_limited_npot");
    supportsBGRA8888_ = checkForGLExtension("GL_IMG_texture_format_BGRA8888") ||
                        checkForGLExtension("GL_APPLE_texture_format_BGRA8888");
    supportsDiscardFramebuffer_ = checkForGLExtension("GL_EXT_discard_framebuffer");

    lmCheckGLError("LMConfiguration init");
    return true;
}

bool LMConfiguration::checkForGLExtension(std::string_view name) const
{
    return lmExtensionListed(glExtensionString(), name);
}
