#pragma once
// Offers one file to other programs through an "Open in..." menu: the file, its type identifier
// and an annotation for the receiving program. The menu lists the desktop's programs for the
// type's MIME type (see DesktopApplications), and the chosen one is started with the file as its
// argument, never through a shell; when it cannot be started an alert tells the user. Main thread.

#include "DesktopApplications.h"
#include "Geometry.h"
#include "LMObject.h"
#include "foundation/PropertyValue.h"
#include "ui/ActionSheet.h"
#include "ui/View.h"

#include <string>
#include <vector>

class DocumentInteractionController;

class DocumentInteractionControllerDelegate {
public:
    virtual void documentInteractionControllerDidDismissOpenInMenu(DocumentInteractionController&) {}

protected:
    ~DocumentInteractionControllerDelegate() = default;
};

class DocumentInteractionController : public LMObject, public ActionSheetDelegate {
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

    // Shows the menu of the programs that open the file's type, pointing at `rect` of `view`, and
    // answers whether it did; with no such program nothing is shown and a log line says why.
    bool presentOpenInMenuFromRect(const Rect& rect, View* view, bool animated);
    bool isOpenInMenuPresented() const { return presented_; }
    const Rect& menuRect() const { return menuRect_; }
    View* menuView() const { return menuView_.get(); }
    // The menu on screen: one button per program (named as the desktop names it), then Cancel.
    ActionSheet* menu() const { return menu_.get(); }
    // The programs the menu offers, in its order.
    const std::vector<DesktopEntry>& applications() const { return applications_; }
    // Closes the menu (the user's choice or cancel) and tells the delegate.
    void dismissMenu(bool animated);

    // The MIME type the desktop knows the type identifier by: "public.jpeg" is "image/jpeg",
    // "public.png" "image/png", the photo-sharing program's exclusive type
    // "image/x-instagram-exclusive"; "" for an identifier without one.
    static std::string mimeTypeForUTI(const std::string& uti);

    // ActionSheetDelegate: a program's button starts it with the file; an alert says when it
    // could not be started.
    void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int64_t index) override;

protected:
    DocumentInteractionController() = default;
    // A menu still on screen goes with its controller, so it never calls back into a freed one.
    ~DocumentInteractionController() override;

private:
    // Starts `application` with the file and answers whether it started; a log line says why not.
    bool launch(const DesktopEntry& application) const;
    // The program as the menu names it.
    static std::string shownName(const DesktopEntry& application);

    std::string path_;
    std::string uti_;
    PropertyValue annotation_;
    DocumentInteractionControllerDelegate* delegate_ = nullptr;
    bool presented_ = false;
    Rect menuRect_;
    LMRef<View> menuView_;
    LMRef<ActionSheet> menu_;
    std::vector<DesktopEntry> applications_;
};
