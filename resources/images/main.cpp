// Draws every image of the application's bundle and of the framework's resource folder:
// grafona_images <bundle images folder> <framework resource folder>.

#include "ImageTable.h"

#include <cstdio>
#include <filesystem>

namespace {

bool drawInto(const std::filesystem::path& folder, const ImageTable& table)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "images: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    for (const ImageEntry& entry : table) {
        Canvas canvas(entry.width, entry.height, entry.opaque);
        entry.draw(canvas);
        if (!canvas.writePng((folder / entry.name).string())) {
            std::fprintf(stderr, "images: cannot write %s\n", entry.name.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <bundle images folder> <framework resource folder>\n", argv[0]);
        return 2;
    }
    return drawInto(argv[1], bundleImages()) && drawInto(argv[2], frameworkImages()) ? 0 : 1;
}
