/*
 * Builds the "Open in..." menu from the desktop's programs for the file's MIME type. It keeps the
 * listed DesktopEntry values so a button index maps back to a program, and starts the chosen
 * program with the file's path through its Exec line. The controller is the menu's delegate: a
 * click launches the program, then dismissMenu() clears the presentation state and informs the
 * controller's own delegate. The destructor detaches a sheet that is still showing and takes it
 * down.
 */
#include "DocumentInteractionController.h"

#include "URLOpener.h"

#include "Log.h"
#include "ui/AlertView.h"

#include <map>

LMRef<DocumentInteractionController> DocumentInteractionController::interactionControllerWithFile(const std::string& path)
{
    LMRef<DocumentInteractionController> controller = LMRef<DocumentInteractionController>::adopt(new DocumentInteractionController);
    controller->path_ = path;
    return controller;
}

DocumentInteractionController::~DocumentInteractionController()
{
    if (!menu_)
        return;
    menu_->setDelegate(nullptr);
    menu_->dismissWithClickedButtonIndex(menu_->cancelButtonIndex(), false);
}

std::string DocumentInteractionController::mimeTypeForUTI(const std::string& uti)
{
    static const std::map<std::string, std::string> kTypes{
        {"public.jpeg", "image/jpeg"},
        {"public.png", "image/png"},
        {"com.instagram.exclusive", "image/x-instagram-exclusive"},
    };
    const auto found = kTypes.find(uti);
    // An unknown identifier, including the empty one uti_ holds until set, maps to "".
    return found != kTypes.end() ? found->second : std::string();
}

bool DocumentInteractionController::presentOpenInMenuFromRect(const Rect& rect, View* view, bool /*animated*/)
{
    const std::string mimeType = mimeTypeForUTI(uti_);
    // An identifier with no MIME type skips the desktop lookup and takes the same no-program path.
    // In that case the log names the identifier instead of an empty type.
    applications_ = mimeType.empty() ? std::vector<DesktopEntry>{} : DesktopApplications::applicationsForType(mimeType);
    if (applications_.empty()) {
        lmLog("DocumentInteraction: no program on this desktop opens %s", lmLoggable(mimeType.empty() ? uti_ : mimeType).c_str());
        return false;
    }
    std::vector<std::string> names;
    for (const DesktopEntry& application : applications_)
        names.push_back(shownName(application));
    // The program names become the other buttons in applications_ order, with no title and no
    // destructive button. This order is why a click index maps back by subtracting
    // firstOtherButtonIndex.
    menu_ = ActionSheet::actionSheet("", this, "Cancel", "", names);
    menu_->showInView(view);
    presented_ = true;
    // The rect and view are only recorded for menuRect() and menuView(); the sheet itself is shown
    // in the view.
    menuRect_ = rect;
    menuView_ = LMRef<View>(view);
    return true;
}

void DocumentInteractionController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int64_t index)
{
    // For example, if firstOtherButtonIndex were 1 with three programs, index 2 would pick
    // applications_[1]. Cancel, or any index outside 0 to size-1, launches nothing.
    const int64_t application = index - sheet.firstOtherButtonIndex();
    LMRef<AlertView> failure;
    if (index != sheet.cancelButtonIndex() && application >= 0 && application < static_cast<int64_t>(applications_.size())) {
        const DesktopEntry& chosen = applications_[static_cast<size_t>(application)];
        if (!launch(chosen))
            failure = AlertView::alertView("Cannot Open", shownName(chosen) + " could not be started, so the file was "
                                           "not opened in it.", nullptr, "OK");
    }
    menu_ = nullptr;  // the sheet takes itself away after this call
    // With menu_ already null, dismissMenu dismisses no sheet itself; it only resets the state and
    // tells the delegate.
    dismissMenu(true);
    // Shown once the menu is gone; the delegate may have let this controller go meanwhile.
    if (failure)
        failure->show();
}

std::string DocumentInteractionController::shownName(const DesktopEntry& application)
{
    // A program whose Name= line is empty is listed by its desktop file id.
    return application.name.empty() ? application.id : application.name;
}

bool DocumentInteractionController::launch(const DesktopEntry& application) const
{
    // None comes back when the Exec line is malformed or takes no file, so nothing is spawned.
    const std::optional<std::vector<std::string>> argv = application.commandForFile(path_);
    if (!argv) {
        lmLog("DocumentInteraction: %s has no usable Exec line", lmLoggablePath(application.id).c_str());
        return false;
    }
    return URLOpener::spawnDetached(*argv);
}

void DocumentInteractionController::dismissMenu(bool /*animated*/)
{
    // A second dismissal is a no-op, so the delegate hears once per presentation.
    if (!presented_)
        return;
    presented_ = false;
    menuView_ = nullptr;
    // Only a sheet still visible is dismissed with Cancel. The reference is dropped either way.
    if (menu_ && menu_->isVisible())
        menu_->dismissWithClickedButtonIndex(menu_->cancelButtonIndex(), true);
    menu_ = nullptr;
    if (delegate_)
        delegate_->documentInteractionControllerDidDismissOpenInMenu(*this);
}
