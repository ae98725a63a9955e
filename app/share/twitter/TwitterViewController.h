#pragma once
// The Twitter sign-in form: user name and password fields over a two-row table whose subtitles
// name the fields while they are empty, and a sign-in button that pushes the compose screen.
// The scene puts it in a navigation controller; cancel leaves through the scene.

#include "share/twitter/TwitterEndpoints.h"
#include "share/SocialShareParent.h"
#include "share/twitter/TwitterViewSecondController.h"

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

#include <string>

class TwitterViewController : public ViewController, public TextFieldDelegate, public TableViewDataSource {
public:
    // `parent` is not retained and must outlive the screen.
    static LMRef<TwitterViewController> twitterViewController(SocialShareParent* parent,
                                                              const TwitterEndpoints& endpoints);

    SocialShareParent* parent() const { return parent_; }
    TextField* username() const { return username_.get(); }
    TextField* password() const { return password_.get(); }
    Label* loginDetailsLabel() const { return loginDetailsLabel_.get(); }
    TableView* tableView() const { return tableView_.get(); }
    Button* loginButton() const { return loginButton_.get(); }
    const std::string& subtitleUsernameVal() const { return subtitleUsernameVal_; }
    const std::string& subtitlePasswordVal() const { return subtitlePasswordVal_; }
    // The compose screen of the last sign-in; null before one.
    TwitterViewSecondController* tVC2() const { return tVC2_.get(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    int64_t tableViewNumberOfRowsInSection(TableView&, int64_t section) override;
    LMRef<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;

    // A row's subtitle shows while its field is empty.
    void editingChangedUsername();
    void editingChangedPassword();
    // Both fields filled: pushes the compose screen with them; else asks for them.
    void loginButtonPressed();
    void cancelButtonPressed();
    void cancelEdit();

    ~TwitterViewController() override;

    static constexpr const char* kUsernameSubtitle = "Username / E-mail";
    static constexpr const char* kPasswordSubtitle = "Password";
    static constexpr const char* kCellIdentifier = "SimpleTableIdentifier";
    static constexpr Color kBarTint{0.2, 0.8, 1.0, 1.0};

protected:
    TwitterViewController(SocialShareParent* parent, TwitterEndpoints endpoints)
        : parent_(parent), endpoints_(std::move(endpoints))
    {
    }

private:
    LMRef<TextField> makeField(double rowTop, bool secure, void (TwitterViewController::*changed)());

    SocialShareParent* parent_;
    TwitterEndpoints endpoints_;
    LMRef<TextField> username_;
    LMRef<TextField> password_;
    LMRef<Label> loginDetailsLabel_;
    LMRef<TableView> tableView_;
    LMRef<Button> loginButton_;
    std::string subtitleUsernameVal_;
    std::string subtitlePasswordVal_;
    LMRef<TwitterViewSecondController> tVC2_;
};
