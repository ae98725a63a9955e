#pragma once
// Every image of the application's bundle and of the framework's resource folder: its file
// name, its size in pixels, whether it is opaque, and the look that draws it. The looks add
// their rows; the generator draws them all.

#include "Canvas.h"

#include <functional>
#include <string>
#include <vector>

struct ImageEntry {
    std::string name;  // file name, ".png" included
    int width = 0;
    int height = 0;
    bool opaque = false;
    std::function<void(Canvas&)> draw;
};

using ImageTable = std::vector<ImageEntry>;

// The rows of each family of looks.
void addControlImages(ImageTable& table);
void addHelpImages(ImageTable& table);
void addPanelImages(ImageTable& table);
void addPaperImages(ImageTable& table);
void addBrushImages(ImageTable& table);
void addColourMapImages(ImageTable& table);
void addPhotoImages(ImageTable& table);

// The whole table, in the order above.
ImageTable bundleImages();

// The framework's images, drawn into its own resource folder.
ImageTable frameworkImages();
