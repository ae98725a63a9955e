/*
 * Checks that when the process file size limit stops FrameImage::writePNG, it returns false, logs
 * the reason, keeps the earlier file's contents and leaves no extra file in the folder. The pixels
 * are scrambled from each index so the encoded image stays larger than the 256-byte limit.
 */
#include "window/FrameImage.h"

#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameImageTest, AFailedSaveLogsWhyAndLeavesTheOldFileWhole)
{
    TempFolder folder;
    folder.write("frame.png", "old");
    FrameImage frame;
    frame.resize(64, 64);
    for (uint32_t i = 0; i < frame.pixels.size(); ++i) {
        const uint32_t noise = i * 2654435761u;  // does not compress below the limit
        frame.pixels[i] = {uint8_t(noise >> 24), uint8_t(noise >> 16), uint8_t(noise >> 8), 255};
    }
    CaptureLog log;
    {
        FileSizeLimit full(256);
        EXPECT_FALSE(frame.writePNG(folder.file("frame.png")));
    }
    EXPECT_TRUE(log.contains("File too large"));
    EXPECT_EQ(folder.read("frame.png"), "old");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"frame.png"});
}

} // namespace
