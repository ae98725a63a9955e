// Photo intake: the camera button's source sheet, the picker object's routes and the picked
// photo becoming the scene's photo. The engine stops at the button and restarts on every way
// out of the flow.

#include "scene/HelloWorld.h"

#include "Log.h"
#include "ui/ActionSheet.h"

namespace {

constexpr int64_t kLibraryButton = 0;
constexpr int64_t kCameraButton = 1;
constexpr int64_t kMoreButton = 2;

} // namespace

// Shows the photo source sheet. The engine is stopped before the sheet appears, and only the
// picker routes below restart it.
void HelloWorld::cameraButton()
{
    // While help is on display the press does nothing, and the engine keeps running.
    if (host_.helpOnDisplay())
        return;
    playSelectSound();
    if (!settingsViewHidden_)
        hideSettingsView();
    stopLumara();
    // The order of these titles gives the indices kLibraryButton (0), kCameraButton (1) and
    // kMoreButton (2). Any other index the sheet reports falls to the default case in
    // photoSourceSheetClickedButtonAtIndex.
    LMRef<ActionSheet> sheet = ActionSheet::actionSheet(
        "", this, "Cancel", "", {"Use Photo from Library", "Take Photo with Camera", "More"});
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    sheet->showInView(host_.glLayerView());
}

// Library and camera pass the index on with the engine still stopped, so the picker flow must
// restart it. More restarts it and opens the info view. Any other index only restarts it.
void HelloWorld::photoSourceSheetClickedButtonAtIndex(int64_t index)
{
    switch (index) {
    case kLibraryButton:
    case kCameraButton: return dismissWithClickedButtonIndex(index);
    case kMoreButton:
        startLumara();
        return showInfoView();
    default: return startLumara();
    }
}

void HelloWorld::dismissWithClickedButtonIndex(int64_t index)
{
    // The index is tested again here, so a value other than the two picker buttons does nothing.
    // This object is passed to the helper alongside the root view controller.
    qvImagePickerHelper& helper = qvImagePickerHelper::sharedInstance();
    if (index == kLibraryButton)
        helper.photoLibrary(host_.rootViewController(), this);
    else if (index == kCameraButton)
        helper.useCamera(host_.rootViewController(), this);
}

void HelloWorld::showImagePickerWithSourceType(ImagePickerSourceType source)
{
    stopLumara();
    // When the source is missing, the engine is restarted before the alert shows, so it is never
    // left stopped with no picker on screen.
    if (!ImagePickerController::isSourceTypeAvailable(source)) {
        startLumara();
        return showAlertWithTitle(qvImagePickerHelper::kNoCameraTitle, qvImagePickerHelper::kNoCameraMessage);
    }
    host_.rootViewController()->presentViewController(photoPicker(source, this).get(), true);
}

void HelloWorld::imagePickerControllerDidFinishPickingImage(ImagePickerController&, Image* image)
{
    // The restart comes first, so the engine runs again on both the failure and the success path.
    startLumara();
    // A file that cannot be decoded, or a picture that cannot become a texture, keeps the photo.
    if (!image || !newBaseImage(*image)) {
        // On failure the picker leaves with animation and the problem alert follows. On success,
        // below, it leaves without animation.
        host_.rootViewController()->dismissViewController(true);
        showProblem();
        return;
    }
    host_.rootViewController()->dismissViewController(false);
}

void HelloWorld::imagePickerControllerDidCancel(ImagePickerController&)
{
    // A cancel leaves the current photo as it was and restarts the engine that cameraButton
    // stopped.
    host_.rootViewController()->dismissViewController(true);
    lmLog("dismissModalViewController animated!");
    startLumara();
}

void HelloWorld::imagePickerHelperDidEndWithoutPicker()
{
    startLumara();
}

void HelloWorld::showProblem()
{
    // The alert shows at most once per kProblemPause. The flag is set here and cleared only by the
    // one-shot timer, so a second failure within that pause shows nothing.
    if (problemShown_)
        return;
    problemShown_ = true;
    showAlertWithTitle("Problem accessing image",
                       "If you've recently upgraded to iOS4, please try re-syncing your Photo Library images "
                       "through iTunes and trying again.");
    problemTimer_ = RunLoop::main()->scheduleTimer(kProblemPause, false, [this](Timer&) { problemShown_ = false; });
}
