/*
 * Checks the images of the built bundle against what the application's screens and effects rely
 * on. Each test loads images by file name through bundleImage and reads single pixels with
 * pixelAt. The first two tests check that every named file exists, that fixed placements get their
 * exact pixel size, and that computed placements fit. The rest check pixel properties the drawing
 * code depends on: the papers, brush stamps, colour map and default photo. lookOf and inkShare
 * reduce an image to a few statistics that the tests then bound; tests share nothing but the
 * bundle that builtBundle loads once.
 */
#include "BundleFixture.h"

#include "effects/ImageConversions.h"
#include "effects/SketchEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Every image the application's screens name, with the size their placement fixes (0: any).
struct NamedImage {
    std::string name;
    int width = 0;
    int height = 0;
};

// Entries pushed with only a name keep width and height at 0, so the size check skips them; for
// example "brush5.png" must merely load.
std::vector<NamedImage> applicationImages()
{
    std::vector<NamedImage> images;
    for (const char* name :
         {"gf1_btn_undo", "gf1_btn_undo_selected", "gf1_btn_brush_close", "gf1_help_load", "gf1_help_adjust",
          "gf1_help_switch", "gfna_adjust_help", "gfna_effect_help", "gfna_paint_help", "firenew", "stars",
          "BrushSizeFiller", "gf1_btn_camera", "gf1_btn_switch", "gf1_btn_brush", "gf1_btn_cog", "gf1_btn_paper",
          "gf1_btn_share", "gf1_btn_previous", "gf1_btn_previous_selected", "gf1_btn_next", "gf1_btn_next_selected",
          "gf1_btn_dot", "gf1_btn_dot_selected", "gf_undo_new", "gf_mag_plus", "gf_mag_minus", "gf_cog_new",
          "gf_camera_new", "gf1_r_arrow", "gf1_r_arrow_selected", "gf1_l_arrow", "gf1_l_arrow_selected",
          "gf_rotate_button", "gf_paint_new", "gf_disk_new", "gf_mail_new", "gf_fb_new", "gf_paint_new_exit", "hand",
          "paint_bucket_icon_open", "eraser_icon", "eraser_icon_open", "gf1_btn_brushsize", "gf2_greentick",
          "gf2_paper_btn_nopaper", "beauty"})
        images.push_back({std::string(name) + ".png"});
    for (int n : {5, 10, 12, 15, 20, 25, 30})
        images.push_back({"brush" + std::to_string(n) + ".png"});
    for (int n = 1; n <= 7; ++n)
        images.push_back({"gf1_dots_" + std::to_string(n) + ".png"});
    for (int n = 1; n <= 20; ++n)
        images.push_back({"gf2_paper_btn_" + std::to_string(n) + ".png"});
    // Canvas-sized: 320 × 480 points, 320 × 568 on the taller phones.
    for (const std::string n : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15",
                                "16", "17", "18", "19", "20", "22", "-1"}) {
        // Each paper number gives two entries, for example "7" gives gf1_paper_7.png at 320 × 480
        // and gf1_paper_ip5_7.png at 320 × 568; the list holds 22 and -1 but no 21.
        images.push_back({"gf1_paper_" + n + ".png", 320, 480});
        images.push_back({"gf1_paper_ip5_" + n + ".png", 320, 568});
    }
    images.push_back({"colormap.png", 298, 257});
    images.push_back({"white.png", 320, 568});
    return images;
}

TEST(BundleImages, EveryImageTheApplicationNamesIsThereWithItsSize)
{
    // ASSERT_TRUE ends the whole test at the first image that fails to load, so images after it go
    // unchecked; SCOPED_TRACE names the failing file.
    for (const NamedImage& expected : applicationImages()) {
        SCOPED_TRACE(expected.name);
        LMRef<Image> image = bundleImage(expected.name);
        ASSERT_TRUE(image);
        if (expected.width == 0)
            continue;
        EXPECT_EQ(image->pixelWidth(), expected.width);
        EXPECT_EQ(image->pixelHeight(), expected.height);
    }
}

TEST(BundleImages, PlacementsTheScreensComputeFit)
{
    // Page dots stand 13 points apart; thumbnails, shown at 0.9 of their size, 128 apart.
    EXPECT_LE(bundleImage("gf1_btn_dot.png")->pixelWidth(), 13);
    // A 142-pixel thumbnail shows 127.8 wide and passes; 143 pixels shows 128.7 and fails.
    EXPECT_LE(bundleImage("gf2_paper_btn_1.png")->pixelWidth() * 0.9, 128);
    // The photo, shown at 1.1 times its size at the centre, covers the tallest canvas.
    LMRef<Image> photo = bundleImage("beauty.png");
    EXPECT_GE(photo->pixelWidth() * 1.1, 320);
    // A photo 517 pixels high shows 568.7 and passes; 516 shows 567.6 and fails.
    EXPECT_GE(photo->pixelHeight() * 1.1, 568);
    // One row of dots for every effect, all of one size.
    for (int n = 2; n <= 7; ++n)
        EXPECT_EQ(bundleImage("gf1_dots_" + std::to_string(n) + ".png")->size(), bundleImage("gf1_dots_1.png")->size());
}

// Per-channel means over every pixel, plus the standard deviation of the grey level, which is the
// plain average of r, g and b.
struct PaperLook {
    double mean[3] = {0, 0, 0};
    double deviation = 0;  // of the grey level: the grain
};

// Each channel is divided by the pixel count as it is added, so the means build up directly
// without a final division.
PaperLook lookOf(const Image& paper)
{
    PaperLook look;
    double sum = 0, squares = 0;
    const double count = double(paper.pixelWidth()) * paper.pixelHeight();
    for (int y = 0; y < paper.pixelHeight(); ++y) {
        for (int x = 0; x < paper.pixelWidth(); ++x) {
            const PixelRGBA p = paper.pixelAt(x, y);
            look.mean[0] += p.r / count, look.mean[1] += p.g / count, look.mean[2] += p.b / count;
            const double level = (p.r + p.g + p.b) / 3.0;
            sum += level, squares += level * level;
        }
    }
    // Variance is E[x²] − E[x]²; max with 0 keeps rounding on a flat image from handing sqrt a
    // tiny negative. For two pixels at levels 100 and 104: mean 102, mean square 10408, variance
    // 4, deviation 2.
    look.deviation = std::sqrt(std::max(0.0, squares / count - std::pow(sum / count, 2)));
    return look;
}

TEST(BundleImages, PapersAreOpaqueLightAndEachHasItsOwnTintOrGrain)
{
    // Only papers 1 to 20 are checked here; 22 and -1 must be pure white, which the next test
    // checks.
    for (const std::string prefix : {"gf1_paper_", "gf1_paper_ip5_"}) {
        std::vector<PaperLook> looks;
        for (int n = 1; n <= 20; ++n) {
            SCOPED_TRACE(prefix + std::to_string(n));
            LMRef<Image> paper = bundleImage(prefix + std::to_string(n) + ".png");
            ASSERT_TRUE(paper);
            EXPECT_FALSE(paper->hasAlpha());
            looks.push_back(lookOf(*paper));
            // The sketch is multiplied by the paper: a dark paper would swallow it.
            for (double channel : looks.back().mean)
                EXPECT_GT(channel, 150);
            EXPECT_GT(looks.back().deviation, 1.5) << "no grain";
        }
        for (size_t a = 0; a < looks.size(); ++a) {
            for (size_t b = a + 1; b < looks.size(); ++b) {
                // Two papers differ by the largest of their deviation gap and their three
                // channel-mean gaps. Means (240, 235, 230) and (241, 236, 231) with deviations 3.0
                // and 3.5 give 1.0, which fails.
                double difference = std::abs(looks[a].deviation - looks[b].deviation);
                for (int c = 0; c < 3; ++c)
                    difference = std::max(difference, std::abs(looks[a].mean[c] - looks[b].mean[c]));
                // Indexes are shifted by one because looks[0] is paper 1.
                EXPECT_GT(difference, 2.0) << prefix << a + 1 << " and " << b + 1 << " look alike";
            }
        }
    }
}

TEST(BundleImages, NoPaperAndBlankPaperLeaveTheSketchUnchanged)
{
    // floor(255 · v / 255) = v: only pure white passes the sketch through the paper multiply.
    for (const char* name : {"gf1_paper_22.png", "gf1_paper_ip5_22.png", "gf1_paper_-1.png", "gf1_paper_ip5_-1.png"}) {
        SCOPED_TRACE(name);
        LMRef<Image> paper = bundleImage(name);
        ASSERT_TRUE(paper);
        int notWhite = 0;
        for (int y = 0; y < paper->pixelHeight(); ++y)
            for (int x = 0; x < paper->pixelWidth(); ++x)
                notWhite += paper->pixelAt(x, y) != PixelRGBA{255, 255, 255, 255};
        EXPECT_EQ(notWhite, 0);
    }
}

TEST(BundleImages, BrushStampsAreWhiteWithAlphaFallingFromTheCentre)
{
    for (const std::string name : {"firenew", "brush5", "brush10", "brush12", "brush15", "brush20", "brush25", "brush30"}) {
        SCOPED_TRACE(name);
        LMRef<Image> stamp = bundleImage(name + ".png");
        ASSERT_TRUE(stamp);
        ASSERT_TRUE(stamp->hasAlpha());
        // c serves as both x and y, so the centre of a 30-pixel stamp is (15, 15); the test
        // assumes a square stamp.
        const int w = stamp->pixelWidth(), c = w / 2;
        EXPECT_GT(stamp->pixelAt(c, c).a, 200);
        // Both the top-left corner and the middle of the top edge must be fully transparent.
        EXPECT_EQ(stamp->pixelAt(0, 0).a, 0);
        EXPECT_EQ(stamp->pixelAt(c, 0).a, 0);
        // Falling along a radius, and soft: somewhere half-transparent.
        bool soft = false;
        // The walk goes right from the centre along row c and stops at w − 2, so x + 1 stays
        // inside the row; alpha may never rise from one step to the next.
        for (int x = c; x + 1 < w; ++x) {
            const PixelRGBA p = stamp->pixelAt(x, c);
            EXPECT_GE(p.a, stamp->pixelAt(x + 1, c).a);
            soft = soft || (p.a > 20 && p.a < 235);
            // White, so the sprite's colour alone decides the paint colour.
            EXPECT_NEAR(p.r, p.a, 1);
        }
        EXPECT_TRUE(soft);
    }
}

TEST(BundleImages, ColourMapMatchesThePickersHueAndSaturation)
{
    // Pixel (x, y): hue x / 298, saturation 1 − y / 257, brightness 1 (worked by hand).
    struct Case {
        int x, y;
        PixelRGBA colour;
    };
    const Case cases[] = {
        {0, 0, {255, 0, 0, 255}},        // hue 0, saturation 1: red
        {149, 0, {0, 255, 255, 255}},    // hue 0.5: cyan
        {99, 0, {2, 255, 0, 255}},       // hue 0.3322: red 255 · (1 − 0.9933) = 1.7
        {199, 0, {2, 0, 255, 255}},      // hue 0.6678: red 255 · 0.0067 = 1.7
        {0, 128, {255, 127, 127, 255}},  // saturation 129/257: 255 · 128/257 = 127.0
        {0, 256, {255, 254, 254, 255}},  // saturation 1/257: 255 · 256/257 = 254.0
    };
    LMRef<Image> map = bundleImage("colormap.png");
    ASSERT_TRUE(map);
    // The map must be opaque, because each expected colour is compared with all four channels,
    // alpha 255 included.
    EXPECT_FALSE(map->hasAlpha());
    for (const Case& c : cases)
        EXPECT_EQ(map->pixelAt(c.x, c.y), c.colour) << c.x << ", " << c.y;
}

// Share of the sketch's pixels that are ink (grey below 128).
double inkShare(const cv::Mat& sketch)
{
    int ink = 0;
    for (int y = 0; y < sketch.rows; ++y)
        for (int x = 0; x < sketch.cols; ++x) {
            // The picture is read as three 8-bit channels.
            const cv::Vec3b p = sketch.at<cv::Vec3b>(y, x);
            // Grey is the truncated integer average, so (130, 127, 126) sums to 383, averages 127
            // and counts as ink.
            ink += (p[0] + p[1] + p[2]) / 3 < 128;
        }
    return double(ink) / (sketch.rows * sketch.cols);
}

TEST(BundleImages, DefaultPhotoMakesASketchWithLinesNotABlankOrABlot)
{
    LMRef<Image> photo = bundleImage("beauty.png");
    ASSERT_TRUE(photo);
    cv::Mat rgba = pixelGridRGBA(*photo);
    // The canvas the frame loop snapshots: the middle of the photo.
    SketchJob job;
    // The crop is 320 × 480 from the middle: a 400 × 600 photo gives origin (40, 60). clone gives
    // the snapshot its own pixels rather than a view into rgba.
    job.snapshot = rgba(cv::Rect((photo->pixelWidth() - 320) / 2, (photo->pixelHeight() - 480) / 2, 320, 480)).clone();
    for (int effect : {kEffectEdges, kEffectBlurDodgePencil, kEffectErosionPencil}) {
        SCOPED_TRACE(effect);
        // The same job is reused for each effect; only the effect changes between runs.
        job.effect = effect;
        SketchResult result = runSketchEffect(job);
        ASSERT_TRUE(result.ok) << result.error;
        const double share = inkShare(result.picture);
        // Above 1% ink rules out a blank sketch; below 50% rules out a blot.
        EXPECT_GT(share, 0.01);
        EXPECT_LT(share, 0.5);
    }
}

} // namespace
