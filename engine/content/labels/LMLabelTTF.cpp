/*
 * Builds labels whose texture LMTexture2D renders from a font. The init methods store the box
 * dimensions and font size in pixels, scaled by the content scale factor. Every setString renders
 * a fresh texture and sets the sprite's rectangle to that texture's content size.
 */
#include "content/labels/LMLabelTTF.h"

#include "files/lmContentScale.h"
#include "nodes/lmClassName.h"
#include "textures/LMTexture2D.h"

#include "Log.h"

#include <cinttypes>

LMRef<LMLabelTTF> LMLabelTTF::labelWithString(const std::string& text, Size dimensions, int64_t alignment,
                                              int64_t lineBreakMode, const std::string& fontName, double fontSize)
{
    return lmInit(new LMLabelTTF, [&](LMLabelTTF& label) {
        return label.initWithString(text, dimensions, alignment, lineBreakMode, fontName, fontSize);
    });
}

LMRef<LMLabelTTF> LMLabelTTF::labelWithString(const std::string& text, Size dimensions, int64_t alignment,
                                              const std::string& fontName, double fontSize)
{
    // Passes line-break mode 0.
    return labelWithString(text, dimensions, alignment, 0, fontName, fontSize);
}

LMRef<LMLabelTTF> LMLabelTTF::labelWithString(const std::string& text, const std::string& fontName, double fontSize)
{
    return lmInit(new LMLabelTTF, [&](LMLabelTTF& label) { return label.initWithString(text, fontName, fontSize); });
}

bool LMLabelTTF::init()
{
    // A plain init always asserts and fails, because a label cannot be made without its string and
    // font.
    LMAssert(false, "LMLabelTTF: Init not supported. Use initWithString");
    return false;
}

bool LMLabelTTF::initWithString(const std::string& text, Size dimensions, int64_t alignment, int64_t lineBreakMode,
                                const std::string& fontName, double fontSize)
{
    if (!LMSprite::init())
        return false;
    // Points become pixels: a scale of 2 turns 100 × 40 into 200 × 80.
    dimensions_ = SizeMake(dimensions.width * lmContentScaleFactor, dimensions.height * lmContentScaleFactor);
    alignment_ = alignment;
    fontName_ = fontName;
    // The font size is kept in pixels as well, so fontSize() returns the scaled value.
    fontSize_ = fontSize * lmContentScaleFactor;
    lineBreakMode_ = lineBreakMode;
    setString(text);
    return true;
}

bool LMLabelTTF::initWithString(const std::string& text, const std::string& fontName, double fontSize)
{
    return initWithString(text, SizeZero, 0, 0, fontName, fontSize);
}

void LMLabelTTF::setString(const std::string& text)
{
    string_ = text;
    // Only a box with both sides zero sizes the texture to the string. One zero side still uses
    // the boxed renderer.
    const bool fitsString = dimensions_.width == 0 && dimensions_.height == 0;
    LMRef<LMTexture2D> texture =
        fitsString ? LMTexture2D::textureWithString(text, fontName_, fontSize_)
                   : LMTexture2D::textureWithString(text, dimensions_, alignment_, lineBreakMode_, fontName_, fontSize_);
    setTexture(texture.get());
    // Without a texture, the sprite gets an empty rectangle instead of a stale size.
    const Size size = texture ? texture->contentSize() : SizeZero;
    setTextureRect(RectMake(0, 0, size.width, size.height));
}

std::string LMLabelTTF::description() const
{
    // Prints the class name, the object's address in upper-case hex padded to 8 digits, and the
    // pixel font size to one decimal place.
    return lmFormat("<%s = %08" PRIXPTR " | FontSize = %.1f>", lmClassName(*this).c_str(),
                    reinterpret_cast<uintptr_t>(this), fontSize_);
}
