// Particle property lists from arbitrary bytes: a system either refuses the list or runs, never
// reaching an assertion; a few updates never make more live particles than slots.
#include "FuzzSupport.h"

#include "content/particles/LMParticleSystemQuad.h"
#include "foundation/PropertyList.h"
#include "scheduling/LMScheduler.h"
#include "textures/LMTextureCache.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

class FuzzedSystem : public LMParticleSystemQuad {
public:
    static LMRef<FuzzedSystem> make() { return LMRef<FuzzedSystem>::adopt(new FuzzedSystem); }
};

// The target reads no file of the machine: a texture named with a folder is dropped, so only
// the embedded texture (or a missing file) is left.
PropertyValue withoutPaths(PropertyValue dictionary)
{
    auto& entries = *dictionary.dictionary();
    const auto name = entries.find("textureFileName");
    if (name != entries.end() && name->second.stringValue().find('/') != std::string::npos)
        entries.erase(name);
    return dictionary;
}

void run(const PropertyValue& dictionary)
{
    LMRef<FuzzedSystem> system = FuzzedSystem::make();
    if (!system->initWithDictionary(dictionary))
        return;
    for (int step = 0; step < 4; ++step)
        system->update(0.25);
    if (system->particleCount() > system->totalParticles())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    fuzz::makeGLContextCurrent();
    const std::optional<PropertyValue> list = parsePropertyList(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!list || !list->dictionary())
        return 0;
    run(withoutPaths(*list));
    LMScheduler::purgeSharedScheduler();
    LMTextureCache::purgeSharedTextureCache();
    return 0;
}
