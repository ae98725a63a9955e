#include "services/DocumentInteractionController.h"
#include "services/StoreProductViewController.h"

#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

namespace {

class Finished final : public StoreProductViewControllerDelegate {
public:
    void productViewControllerDidFinish(StoreProductViewController&) override { ++count; }
    int count = 0;
};

TEST(StoreProductViewControllerTest, LoadsFailOnTheMainLoopAndDoneTellsTheDelegate)
{
    LMRef<StoreProductViewController> sheet = StoreProductViewController::storeProductViewController();
    Finished delegate;
    sheet->setDelegate(&delegate);
    const PropertyValue::Dictionary parameters{{kStoreProductParameterITunesItemIdentifier, 123456789},
                                               {kStoreProductParameterAffiliateToken, "7kRw2z"}};
    int calls = 0;
    std::optional<PlatformError> error;
    sheet->loadProductWithParameters(parameters, [&](bool loaded, const std::optional<PlatformError>& e) {
        ++calls;
        EXPECT_FALSE(loaded);
        error = e;
    });
    EXPECT_EQ(calls, 0) << "answered inline";
    RunLoop::main()->runUntilIdle();

    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, StoreProductViewController::kStoreUnavailable);
    EXPECT_EQ(sheet->parameters(), parameters);
    sheet->finish();
    EXPECT_EQ(delegate.count, 1);
}

class Dismissed final : public DocumentInteractionControllerDelegate {
public:
    void documentInteractionControllerDidDismissOpenInMenu(DocumentInteractionController&) override { ++count; }
    int count = 0;
};

TEST(DocumentInteractionControllerTest, TheMenuShowsOnlyWhenAProgramTakesTheType)
{
    DocumentInteractionController::unregisterAllHandlers();
    LMRef<DocumentInteractionController> offer =
        DocumentInteractionController::interactionControllerWithFile("/data/integration/instagram/jumpto.igo");
    offer->setUTI("com.instagram.exclusive");
    offer->setAnnotation(PropertyValue::Dictionary{{"InstagramCaption", "Check out my awesome sketch!"}});
    Dismissed delegate;
    offer->setDelegate(&delegate);
    LMRef<View> view = View::viewWithFrame(RectMake(0, 0, 320, 480));

    EXPECT_FALSE(offer->presentOpenInMenuFromRect(RectZero, view.get(), true));
    EXPECT_FALSE(offer->isOpenInMenuPresented());

    DocumentInteractionController::registerHandlerForType("com.instagram.exclusive");
    EXPECT_TRUE(offer->presentOpenInMenuFromRect(RectZero, view.get(), true));
    EXPECT_TRUE(offer->isOpenInMenuPresented());
    EXPECT_EQ(offer->menuView(), view.get());

    offer->dismissMenu(true);
    offer->dismissMenu(true);
    EXPECT_EQ(delegate.count, 1);
    EXPECT_FALSE(offer->isOpenInMenuPresented());
    DocumentInteractionController::unregisterAllHandlers();
}

} // namespace
