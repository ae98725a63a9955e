#pragma once
// Hands a picture to the photo-sharing program: a JPEG of that program's own document type in
// the documents folder, offered through the "Open in..." menu with a caption for its post.
// Nothing is uploaded from here. One shared instance; main thread.

#include "services/DocumentInteractionController.h"
#include "ui/AlertView.h"
#include "ui/ViewController.h"

#include "image/Image.h"

#include <string>

class qvInstagramHelper : public LMObject, public AlertViewDelegate, public DocumentInteractionControllerDelegate {
public:
    // Made on first use; lives for the rest of the process.
    static qvInstagramHelper& sharedInstance();

    // The controller offered last; kept until the next share replaces it.
    DocumentInteractionController* documentFile() const { return documentFile_.get(); }
    void setDocumentFile(DocumentInteractionController* controller) { documentFile_ = LMRef(controller); }

    // Replaces the hand-off file with `image` and shows the menu in `viewController`'s view.
    // When the program is not installed, the file cannot be written, or no desktop program takes
    // its type, an alert says so and no menu shows; an earlier hand-off file is gone either way.
    void shareToInstagram(const std::string& caption, const Image& image, ViewController* viewController);

    // A new controller offering the file at `path`, with `delegate`; the path goes to the log.
    static LMRef<DocumentInteractionController> setupControllerWithURL(const std::string& path,
                                                                       DocumentInteractionControllerDelegate* delegate);

    // "<documents>/integration/instagram" and the file in it.
    static std::string handOffFolder();
    static std::string handOffPath();

    // The URL whose scheme the program registers: it is installed when that URL can be opened.
    static constexpr const char* kLaunchURL = "instagram://app";
    static constexpr const char* kDocumentType = "com.instagram.exclusive";
    static constexpr const char* kCaptionKey = "InstagramCaption";
    static constexpr double kJPEGQuality = 1.0;

private:
    qvInstagramHelper();
    // Writes the JPEG through a temporary file; false, with an alert, when it could not.
    bool writeHandOffFile(const Image& image);
    void showMessage(const std::string& message);

    LMRef<DocumentInteractionController> documentFile_;
};
