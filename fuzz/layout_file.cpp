// Screen layout files from arbitrary bytes: the input is read as a layout file and, when it
// loads, its view tree and every scene are built. A file must either be refused with a reason
// or build whole.
#include "FuzzSupport.h"

#include "foundation/Bundle.h"
#include "ui/LayoutBindings.h"
#include "ui/LayoutFile.h"
#include "ui/View.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    // An empty bundle: images and other files the layout names are missing, as a bad file's may be.
    static const Bundle bundle = [] {
        const std::string folder = fuzz::scratchPath("bundle");
        std::filesystem::create_directories(folder);
        return *Bundle::bundleWithPath(folder);
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    LMRef<LayoutFile> file = LayoutFile::layoutWithText(text, "fuzz", bundle, &error);
    if (!file) {
        if (error.empty())
            fuzz::fail("a refused layout file gave no reason");
        return 0;
    }
    error.clear();
    if (!file->instantiateView(LayoutBindings(), &error) && error.empty())
        fuzz::fail("a view that could not be built gave no reason");
    error.clear();
    if (!file->instantiateInitialViewController(&error) && error.empty())
        fuzz::fail("an initial scene that could not be built gave no reason");
    return 0;
}
