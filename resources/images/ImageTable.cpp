/*
 * Builds the bundle's table by letting each family add its rows in a fixed order; the framework's
 * table is returned empty.
 */
#include "ImageTable.h"

ImageTable bundleImages()
{
    ImageTable table;
    addControlImages(table);
    addHelpImages(table);
    addPanelImages(table);
    addPaperImages(table);
    addBrushImages(table);
    addColourMapImages(table);
    addPhotoImages(table);
    return table;
}

ImageTable frameworkImages()
{
    ImageTable table;
    return table;
}
