/*
 * Writes the picture as a JPEG to a fixed file under the documents folder. It offers that file
 * through a document interaction controller, typed for the photo-sharing program and carrying the
 * caption in its annotation. The controller is kept in documentFile_ so it lives while its menu is
 * up, and each failure ends in an alert from showMessage.
 */
#include "share/qvInstagramHelper.h"

#include "LMSingleton.h"
#include "Log.h"
#include "app/Application.h"
#include "foundation/FileSystem.h"

#include <cstdio>

namespace {

constinit LMSingleton<qvInstagramHelper> gShared;

constexpr const char* kSubfolder = "integration/instagram";
constexpr const char* kFileName = "jumpto.igo";

} // namespace

qvInstagramHelper& qvInstagramHelper::sharedInstance()
{
    return *gShared.instance([] { return LMRef<qvInstagramHelper>::adopt(new qvInstagramHelper); });
}

qvInstagramHelper::qvInstagramHelper()
{
    gShared.refuseSecond();
}

std::string qvInstagramHelper::handOffFolder()
{
    return userDocumentsDirectory() + "/" + kSubfolder;
}

std::string qvInstagramHelper::handOffPath()
{
    return handOffFolder() + "/" + kFileName;
}

void qvInstagramHelper::shareToInstagram(const std::string& caption, const Image& image, ViewController* viewController)
{
    // The old hand-off file goes first, so a failed share leaves none; the removal's result is not
    // checked.
    std::remove(handOffPath().c_str());
    if (!Application::sharedApplication().canOpenURL(kLaunchURL)) {
        showMessage("Please install Instagram app");
        return;
    }
    if (!writeHandOffFile(image))
        return;
    LMRef<DocumentInteractionController> controller = DocumentInteractionController::interactionControllerWithFile(handOffPath());
    controller->setUTI(kDocumentType);
    controller->setAnnotation(PropertyValue(PropertyValue::Dictionary{{kCaptionKey, PropertyValue(caption)}}));
    controller->setDelegate(this);
    // Held by the helper; the local reference is released when this method returns.
    setDocumentFile(controller.get());
    if (!controller->presentOpenInMenuFromRect({}, viewController ? viewController->view() : nullptr, true))
        showMessage("No program on this computer takes the picture for Instagram.");
}

LMRef<DocumentInteractionController> qvInstagramHelper::setupControllerWithURL(
    const std::string& path, DocumentInteractionControllerDelegate* delegate)
{
    lmLog("file url %s", lmLoggable(path).c_str());
    LMRef<DocumentInteractionController> controller = DocumentInteractionController::interactionControllerWithFile(path);
    controller->setDelegate(delegate);
    return controller;
}

bool qvInstagramHelper::writeHandOffFile(const Image& image)
{
    const std::vector<uint8_t> jpeg = image.jpegRepresentation(kJPEGQuality);
    // Checked in order, stopping at the first failure: an empty encoding, then the folder, then
    // the write. Each failure is logged and reported the same way.
    if (jpeg.empty() || !makeDirectories(handOffFolder()) || !writeFileAtomically(handOffPath(), jpeg)) {
        lmLog("Grafona: the picture for Instagram could not be written to %s", lmLoggablePath(handOffPath()).c_str());
        showMessage("The picture could not be prepared for Instagram.");
        return false;
    }
    return true;
}

void qvInstagramHelper::showMessage(const std::string& message)
{
    AlertView::alertView("Message", message, this, "OK")->show();
}
