#include "DocumentInteractionController.h"

LMRef<DocumentInteractionController> DocumentInteractionController::interactionControllerWithFile(const std::string& path)
{
    LMRef<DocumentInteractionController> controller = LMRef<DocumentInteractionController>::adopt(new DocumentInteractionController);
    controller->path_ = path;
    return controller;
}

bool DocumentInteractionController::presentOpenInMenuFromRect(const Rect& rect, View* view, bool /*animated*/)
{
    if (!canHandleType(uti_))
        return false;
    presented_ = true;
    menuRect_ = rect;
    menuView_ = LMRef<View>(view);
    return true;
}

void DocumentInteractionController::dismissMenu(bool /*animated*/)
{
    if (!presented_)
        return;
    presented_ = false;
    menuView_ = nullptr;
    if (delegate_)
        delegate_->documentInteractionControllerDidDismissOpenInMenu(*this);
}
