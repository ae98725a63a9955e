#include "textures/LMTextureSupport.h"

#include "gl/GLES.h"

#include <string_view>

namespace {

// The extension string is a list of names separated by single blanks.
bool hasExtension(std::string_view extensions, std::string_view name)
{
    while (!extensions.empty()) {
        size_t blank = extensions.find(' ');
        if (extensions.substr(0, blank) == name)
            return true;
        if (blank == std::string_view::npos)
            break;
        extensions.remove_prefix(blank + 1);
    }
    return false;
}

} // namespace

LMTextureSupport lmCurrentTextureSupport()
{
    LMTextureSupport support;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    support.maxTextureSize = maxSize;
    const auto* names = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    std::string_view extensions = names ? names : "";
    support.supportsPVRTC = hasExtension(extensions, "GL_IMG_texture_compression_pvrtc");
    support.supportsNPOT = hasExtension(extensions, "GL_APPLE_texture_2D_limited_npot");
    support.supportsBGRA8888 = hasExtension(extensions, "GL_IMG_texture_format_BGRA8888")
        || hasExtension(extensions, "GL_APPLE_texture_format_BGRA8888");
    return support;
}
