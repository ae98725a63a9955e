#pragma once
// Offers one file to other programs through an "Open in..." menu: the file, its type identifier
// and an annotation for the receiving program. Which programs take which types is registered
// here (none by default); presenting the menu is recorded for the window and tests. Main thread.

#include "Geometry.h"
#include "LMObject.h"
#include "foundation/PropertyValue.h"
#include "ui/View.h"

#include <set>
#include <string>

class DocumentInteractionController;

class DocumentInteractionControllerDelegate {
public:
    virtual void documentInteractionControllerDidDismissOpenInMenu(DocumentInteractionController&) {}

protected:
    ~DocumentInteractionControllerDelegate() = default;
};

class DocumentInteractionController : public LMObject {
public:
    static LMRef<DocumentInteractionController> interactionControllerWithFile(const std::string& path);

    const std::string& path() const { return path_; }
    // A type identifier such as "public.png"; empty until set.
    const std::string& uti() const { return uti_; }
    void setUTI(const std::string& uti) { uti_ = uti; }
    const PropertyValue& annotation() const { return annotation_; }
    void setAnnotation(PropertyValue annotation) { annotation_ = std::move(annotation); }

    // Not retained.
    DocumentInteractionControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(DocumentInteractionControllerDelegate* delegate) { delegate_ = delegate; }

    // Shows the menu pointing at `rect` of `view` when some program takes the file's type, and
    // answers whether it did; with no taker nothing is shown.
    bool presentOpenInMenuFromRect(const Rect& rect, View* view, bool animated);
    bool isOpenInMenuPresented() const { return presented_; }
    const Rect& menuRect() const { return menuRect_; }
    View* menuView() const { return menuView_.get(); }
    // Closes the menu (the user's choice or cancel) and tells the delegate.
    void dismissMenu(bool animated);

    // Programs that take a type; tests and the program register them.
    static void registerHandlerForType(const std::string& uti) { handledTypes_.insert(uti); }
    static void unregisterAllHandlers() { handledTypes_.clear(); }
    static bool canHandleType(const std::string& uti) { return handledTypes_.count(uti) != 0; }

protected:
    DocumentInteractionController() = default;

private:
    static inline std::set<std::string> handledTypes_;
    std::string path_;
    std::string uti_;
    PropertyValue annotation_;
    DocumentInteractionControllerDelegate* delegate_ = nullptr;
    bool presented_ = false;
    Rect menuRect_;
    LMRef<View> menuView_;
};
