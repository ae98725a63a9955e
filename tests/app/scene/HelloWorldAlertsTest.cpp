// The layer's own alerts: text and buttons, and a scene that goes away under an open alert.
#include "SceneFixture.h"

#include "ui/PresentationRegistry.h"

class HelloWorldAlertsTest : public SceneFixture {
protected:
    void TearDown() override
    {
        SceneFixture::TearDown();
        PresentationRegistry::shared().clear();
    }
};

// The layer's one-argument alert is checked against this one: the layer as delegate and an "OK"
// button at index 0, which is answered by index.
TEST_F(HelloWorldAlertsTest, AnAlertHasItsTitleMessageAndOneOkButton)
{
    start();
    layer_->showAlertWithTitle("Problem accessing image", "Try another");
    PendingPresentation* shown = PresentationRegistry::shared().top();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->presentationTitle(), "Problem accessing image");
    EXPECT_EQ(shown->presentationMessage(), "Try another");
    EXPECT_EQ(shown->buttonTitles(), std::vector<std::string>{"OK"});
    // The layer itself is the alert's delegate, so answering the alert calls back into the scene.
    EXPECT_EQ(dynamic_cast<AlertView*>(shown)->delegate(), layer_);
    // Index 0 is the only button, "OK". Answering it takes the alert off the shared registry, so
    // the count falls to zero.
    EXPECT_TRUE(PresentationRegistry::shared().answerTop(0));
    EXPECT_EQ(PresentationRegistry::shared().count(), 0u);
}

TEST_F(HelloWorldAlertsTest, AnAlertAnsweredAfterTheSceneWentAwayReachesNobody)
{
    start();
    frame();
    layer_->showAlert("Sketch saved to Camera Roll");
    // stop() takes the scene away while the alert is still open. The alert outlives it and must
    // hold no delegate.
    stop();
    auto* alert = dynamic_cast<AlertView*>(PresentationRegistry::shared().top());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->delegate(), nullptr);
    // Answering still succeeds with a null delegate; nothing is called back.
    EXPECT_TRUE(PresentationRegistry::shared().answerTop(0));
}
