#pragma once
// A photo-upload screen on a scripted client, with a parent whose canvas is a plain red picture.

#include "FakeFacebookClient.h"

#include "share/facebook/FacebookViewController.h"

#include "ui/PresentationRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class FakeParent final : public SocialShareParent {
public:
    LMRef<Image> targetSnapshot() override
    {
        ++snapshots;
        std::vector<uint8_t> bytes;
        for (int i = 0; i < kWidth * kHeight; ++i)
            bytes.insert(bytes.end(), {220, 0, 0, 255});
        return Image::imageWithPixels(kWidth, kHeight, 8, 32, kWidth * 4, ColorModel::RGB, kImageAlphaNoneSkipLast,
                                      std::move(bytes));
    }
    void dismissFb() override { ++dismissals; }

    static constexpr int kWidth = 32;
    static constexpr int kHeight = 48;
    int snapshots = 0;
    int dismissals = 0;
};

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override { PresentationRegistry::shared().clear(); }
    void TearDown() override { PresentationRegistry::shared().clear(); }

    // The screen with its view loaded: it has taken the picture and asked to sign in.
    FacebookViewController& open()
    {
        screen_ = FacebookViewController::facebookViewController(&parent_, [this](const std::string& appId) {
            appIds_.push_back(appId);
            return LMRef<FacebookClient>(client_.get());
        });
        EXPECT_TRUE(screen_->view());
        return *screen_;
    }

    // The title of the alert on top; empty when none shows.
    static std::string alertTitle()
    {
        PendingPresentation* top = PresentationRegistry::shared().top();
        return top ? top->presentationTitle() : "";
    }

    FakeParent parent_;
    LMRef<FakeFacebookClient> client_ = FakeFacebookClient::make();
    std::vector<std::string> appIds_;
    LMRef<FacebookViewController> screen_;
};
