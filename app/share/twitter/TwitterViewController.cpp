/*
 * Builds and runs the sign-in form. loadView lays out a details label, a two-row subtitle table,
 * two text fields placed over the rows and a sign-in button; viewDidLoad then sets the subtitles,
 * delegates, title and cancel item. Each edit of a field resets that row's subtitle and reloads
 * the table, so a subtitle shows only while its field is empty. Signing in with both fields filled
 * makes the compose screen with the typed credentials and pushes it onto the navigation
 * controller. Cancel leaves through the parent's dismissFb.
 */
#include "share/twitter/TwitterViewController.h"

#include "Log.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"

namespace {

// Below the navigation bar, in the 320-point column the screen is laid out in.
constexpr double kMargin = 10;
// Margin, column and margin fill the 320-point width: 10 + 300 + 10.
constexpr double kColumnWidth = 300;
constexpr double kDetailsTop = 54;
constexpr double kTableTop = 100;
// Fields are 24 high and sit 2 points below their row's top, so the rest of the row stays free for
// the subtitle.
constexpr double kFieldHeight = 24;
constexpr double kButtonTop = 206;
constexpr double kButtonHeight = 44;
constexpr const char* kLoginDetails = "Sign in to tweet your sketch.";

} // namespace

LMRef<TwitterViewController> TwitterViewController::twitterViewController(SocialShareParent* parent,
                                                                          const TwitterEndpoints& endpoints)
{
    return lmInit(new TwitterViewController(parent, endpoints), [](TwitterViewController& form) { return form.init(); });
}

// The fields and the table point back at this screen as delegate and data source; clearing them
// means those views, if they outlive the screen, hold no pointer to it.
TwitterViewController::~TwitterViewController()
{
    if (username_)
        username_->setDelegate(nullptr);
    if (password_)
        password_->setDelegate(nullptr);
    if (tableView_)
        tableView_->setDataSource(nullptr);
}

void TwitterViewController::loadView()
{
    ViewController::loadView();
    View* root = view();
    root->setBackgroundColor(ColorMake(0.94, 0.94, 0.96));
    loginDetailsLabel_ = Label::labelWithFrame({{kMargin, kDetailsTop}, {kColumnWidth, 40}});
    loginDetailsLabel_->setText(kLoginDetails);
    loginDetailsLabel_->setFontWithName(Label::kDefaultFontName, 15);
    root->addSubview(loginDetailsLabel_.get());

    // Two default rows high, one for the user name and one for the password; the fields use the
    // same row tops, so each lies over its row.
    tableView_ = TableView::tableViewWithFrame({{kMargin, kTableTop}, {kColumnWidth, 2 * TableView::kDefaultRowHeight}});
    tableView_->setDataSource(this);
    root->addSubview(tableView_.get());
    // The fields are added after the table, so they lie over its rows rather than under them.
    username_ = makeField(kTableTop, false, &TwitterViewController::editingChangedUsername);
    password_ = makeField(kTableTop + TableView::kDefaultRowHeight, true, &TwitterViewController::editingChangedPassword);

    loginButton_ = Button::buttonWithType(ButtonType::System);
    loginButton_->setFrame({{kMargin, kButtonTop}, {kColumnWidth, kButtonHeight}});
    loginButton_->setBackgroundColor(kBarTint);
    loginButton_->setTitle("Sign In", kControlStateNormal);
    loginButton_->setTitleColor(Color::white(), kControlStateNormal);
    loginButton_->addAction([this](Control*) { loginButtonPressed(); }, kControlEventTouchUpInside);
    root->addSubview(loginButton_.get());
}

// A field over the upper part of its row, so the row's subtitle shows under it.
LMRef<TextField> TwitterViewController::makeField(double rowTop, bool secure, void (TwitterViewController::*changed)())
{
    // Inset 10 points more than the table: x 20 and width 280, so the field ends at 300, inside
    // the table's right edge at 310.
    LMRef<TextField> field = TextField::textFieldWithFrame({{2 * kMargin, rowTop + 2}, {kColumnWidth - 2 * kMargin, kFieldHeight}});
    field->setSecureTextEntry(secure);
    // The user name may be an e-mail address, as its subtitle says, so that field gets the e-mail
    // keyboard; the secure password field gets the default one.
    field->setKeyboardType(secure ? KeyboardType::Default : KeyboardType::EmailAddress);
    // The member pointer picks which handler runs on each edit of this field.
    field->addAction([this, changed](Control*) { (this->*changed)(); }, kControlEventEditingChanged);
    view()->addSubview(field.get());
    return field;
}

void TwitterViewController::viewDidLoad()
{
    tableView_->setBackgroundColor(Color::clear());
    // Both fields start empty, so both subtitles start shown.
    subtitleUsernameVal_ = kUsernameSubtitle;
    subtitlePasswordVal_ = kPasswordSubtitle;
    username_->setDelegate(this);
    password_->setDelegate(this);
    setTitle("Twitter");
    if (NavigationController* navigation = navigationController()) {
        navigation->setTitle("Twitter");
        navigation->setNavigationBarTintColor(kBarTint);
    }
    navigationItem().leftBarButtonItem =
        BarButtonItem::itemWithSystemItem(BarButtonSystemItem::Cancel, [this](BarButtonItem*) { cancelEdit(); });
    tableView_->reloadData();
    username_->becomeFirstResponder();
}

void TwitterViewController::viewDidAppear(bool)
{
    // Focus goes back to the user name each time the form appears, not only on the first load.
    username_->becomeFirstResponder();
}

// --- The table --------------------------------------------------------------------------------

int64_t TwitterViewController::tableViewNumberOfRowsInSection(TableView&, int64_t)
{
    // Always two rows, whatever the section.
    return 2;
}

LMRef<TableViewCell> TwitterViewController::tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& indexPath)
{
    LMRef<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = TableViewCell::cellWithStyle(TableViewCellStyle::Subtitle, kCellIdentifier);
    // A dequeued cell may still carry another row's state, so every property is set again on each
    // call.
    cell->setAccessoryType(TableViewCellAccessoryType::None);
    cell->textLabel()->setText("");
    // Row 0 takes the user name subtitle; any other row takes the password one.
    cell->detailTextLabel()->setText(indexPath.row == 0 ? subtitleUsernameVal_ : subtitlePasswordVal_);
    return cell;
}

void TwitterViewController::editingChangedUsername()
{
    // Typing "a" clears the subtitle to ""; deleting back to nothing brings back "Username /
    // E-mail".
    subtitleUsernameVal_ = username_->text().empty() ? kUsernameSubtitle : "";
    tableView_->reloadData();
}

void TwitterViewController::editingChangedPassword()
{
    subtitlePasswordVal_ = password_->text().empty() ? kPasswordSubtitle : "";
    tableView_->reloadData();
}

// --- Buttons ----------------------------------------------------------------------------------

void TwitterViewController::loginButtonPressed()
{
    // Either field empty: an alert asks for both and nothing is pushed.
    if (username_->text().empty() || password_->text().empty()) {
        AlertView::alertView("Problem", "Please enter a username and password.", nullptr, "OK")->show();
        return;
    }
    NavigationController* navigation = navigationController();
    // Without a navigation controller there is nothing to push onto, so the press is logged and
    // dropped.
    if (!navigation) {
        lmLog("TwitterViewController: not in a navigation controller, nothing to push onto");
        return;
    }
    // Each sign-in makes a new compose screen holding the typed text. tVC2_ keeps it alive while
    // it is pushed and replaces the screen of any earlier sign-in.
    tVC2_ = TwitterViewSecondController::twitterViewSecondController(parent_, username_->text(), password_->text(),
                                                                     endpoints_);
    navigation->pushViewController(tVC2_.get(), true);
}

void TwitterViewController::cancelButtonPressed()
{
    // With no parent the press does nothing.
    if (parent_)
        parent_->dismissFb();
}

void TwitterViewController::cancelEdit()
{
    // The navigation bar's Cancel item comes here and closes the form the same way as the cancel
    // button.
    cancelButtonPressed();
}
