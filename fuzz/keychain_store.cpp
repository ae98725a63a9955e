// The shared keychain group's store file from arbitrary bytes: the input is the store of one
// access group; values are read, a counter is changed through the locked merge and read back.
// A damaged store is moved aside whole and a fresh one takes its place; a store that cannot be
// read at all is left as it was; a change that was written must read back.
#include "FuzzSupport.h"

#include "foundation/PropertyList.h"
#include "services/Keychain.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    static const bool placed = [] {
        const std::string folder = fuzz::scratchPath("shared");
        std::filesystem::create_directories(folder);
        setenv("GRAFONA_SHARED_DIR", folder.c_str(), 1);
        return true;
    }();
    (void)placed;
    Keychain keychain("fuzz", "group.fuzz");
    std::filesystem::create_directories(Keychain::folderPath());
    fuzz::writeFile(keychain.filePath(), data, size);
    const std::string before(reinterpret_cast<const char*>(data), size);

    (void)keychain.objectForKey("count");
    (void)keychain.objectForKey("");
    const bool written = keychain.update("count", [](const std::optional<PropertyValue>& current) {
        const int64_t* number = current ? current->integer() : nullptr;
        return std::optional<PropertyValue>(PropertyValue(int64_t{number ? *number / 2 + 1 : 1}));
    });
    if (!written) {
        if (contents(keychain.filePath()) != before)
            fuzz::fail("a store that could not be changed was changed");
        return 0;
    }
    const std::optional<PropertyValue> stored = parsePropertyList(before);
    if (!stored || !stored->dictionary()) {
        bool kept = false;
        for (const auto& entry : std::filesystem::directory_iterator(Keychain::folderPath())) {
            const std::string path = entry.path().string();
            if (!path.starts_with(keychain.filePath() + ".corrupt-"))
                continue;
            kept = kept || contents(path) == before;
            std::filesystem::remove(path);  // the next input starts from a clean folder
        }
        if (!kept)
            fuzz::fail("a damaged store was not kept whole beside the new one");
    }
    const std::optional<PropertyValue> after = keychain.objectForKey("count");
    if (!after || !after->integer())
        fuzz::fail("a written change does not read back");
    return 0;
}
