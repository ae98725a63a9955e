/*
 * Tests labels that draw a string with a named system font into one texture. The checks compare
 * the texture and content size with stringSizeWithFont on the same font, follow the texture's
 * retain count through setString, and cover fixed dimensions and a font name that does not exist.
 */
#include "GLTestFixture.h"
#include "TestSupport.h"

#include "content/labels/LMLabelTTF.h"
#include "textures/LMTexture2D.h"

#include "text/Font.h"
#include "text/StringDrawing.h"

namespace {

class LabelTTFTest : public GLTestFixture {};

TEST_F(LabelTTFTest, TextureFitsTheMeasuredString)
{
    LMRef<LMLabelTTF> label = LMLabelTTF::labelWithString("Sketch 42", "Marker Felt", 24);
    ASSERT_TRUE(label);
    LMRef<Font> font = Font::fontWithName("Marker Felt", 24);
    ASSERT_TRUE(font);
    const Size measured = stringSizeWithFont("Sketch 42", *font);
    ASSERT_TRUE(label->texture());
    // The string is drawn into an alpha-only texture.
    EXPECT_EQ(label->texture()->pixelFormat(), kLMPixelFormatA8);
    EXPECT_EQ(label->texture()->contentSize(), measured);
    EXPECT_EQ(label->contentSize(), measured);
    EXPECT_EQ(label->textureRect(), RectMake(0, 0, measured.width, measured.height));
    EXPECT_EQ(label->fontSize(), 24);
    // Plain init is refused with an assertion; a label must be built from a string.
    EXPECT_LM_ASSERT(label->init(), "LMLabelTTF: Init not supported. Use initWithString");
}

TEST_F(LabelTTFTest, NewStringReplacesAndReleasesTheTexture)
{
    LMRef<LMLabelTTF> label = LMLabelTTF::labelWithString("one", "Marker Felt", 16);
    ASSERT_TRUE(label);
    LMRef<LMTexture2D> old(label->texture());
    // The label holds one reference and old holds the other.
    EXPECT_EQ(old->retainCount(), 2u);
    label->setString("three");
    EXPECT_NE(label->texture(), old.get());
    EXPECT_EQ(old->retainCount(), 1u) << "only this test holds the old texture";
    EXPECT_EQ(label->string(), "three");
}

TEST_F(LabelTTFTest, FixedDimensionsAndUnknownFonts)
{
    LMRef<LMLabelTTF> boxed =
        LMLabelTTF::labelWithString("a b c d e f", SizeMake(40, 30), kTextAlignmentCenter, "Marker Felt", 12);
    ASSERT_TRUE(boxed);
    // Given dimensions set the content size whatever the text measures.
    EXPECT_EQ(boxed->contentSize(), SizeMake(40, 30));
    LMRef<LMLabelTTF> unknown = LMLabelTTF::labelWithString("x", "No Such Typeface", 12);
    ASSERT_TRUE(unknown);
    // An unknown font still gives a label, but with no texture and an empty texture rect.
    EXPECT_EQ(unknown->texture(), nullptr);
    EXPECT_EQ(unknown->textureRect(), RectZero);
}

} // namespace
