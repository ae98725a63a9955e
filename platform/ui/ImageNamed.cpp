/*
 * Loads images by name through a bundle and caches them in a process-wide map keyed by the
 * bundle's resource path and the name as given.
 */
#include "ImageNamed.h"

#include <filesystem>
#include <map>
#include <utility>

namespace {

std::map<std::pair<std::string, std::string>, LMRef<Image>> gImages;

std::string findImage(const std::string& name, const Bundle& bundle)
{
    const std::filesystem::path file(name);
    const std::string stem = file.has_extension() ? file.stem().string() : name;
    // A name without an extension is looked up as png: "icon" gives icon and png, "icon.jpg" gives
    // icon and jpg.
    const std::string type = file.has_extension() ? file.extension().string().substr(1) : "png";
    return bundle.pathForImage(stem, type);
}

} // namespace

LMRef<Image> imageNamed(const std::string& name, const Bundle& bundle)
{
    const auto key = std::make_pair(bundle.resourcePath(), name);
    if (auto found = gImages.find(key); found != gImages.end())
        return found->second;
    const std::string path = findImage(name, bundle);
    if (path.empty())
        return nullptr;
    LMRef<Image> image = Image::imageWithContentsOfFile(path);
    // Failed decodes are not cached, so every later call tries the file again.
    if (image)
        gImages[key] = image;
    return image;
}

void purgeImagesNamed()
{
    gImages.clear();
}
