// Draws every image of the application's bundle into a folder: grafona_images <folder>.

#include "ImageTable.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "images: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    for (const ImageEntry& entry : bundleImages()) {
        Canvas canvas(entry.width, entry.height, entry.opaque);
        entry.draw(canvas);
        if (!canvas.writePng((folder / entry.name).string())) {
            std::fprintf(stderr, "images: cannot write %s\n", entry.name.c_str());
            return 1;
        }
    }
    return 0;
}
