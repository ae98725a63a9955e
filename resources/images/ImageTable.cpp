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
    addFrameworkPromptsImages(table);
    addFrameworkMenuImages(table);
    addFrameworkPromoImages(table);
    return table;
}
