/*
 * Fills the paper chooser's scroll grid with a no-paper button and kPaperCount paper thumbnails.
 * Each is a button tagged with its paper number, or kNoPaperTag for the no-paper button. A green
 * tick marks the last choice. Tapping a thumbnail moves the tick, tells the scene to change paper
 * and closes the chooser; the done button only closes it. thumbnails_ keeps every button so that
 * thumbnail(tag) can find it again.
 */
#include "paper/PaperViewController.h"

#include "scene/HelloWorld.h"

#include "Log.h"
#include "ui/ImageNamed.h"

namespace {

constexpr Size kGridContentSize{280, 1500};
constexpr Point kInitialOffset{0, 1300};
constexpr Point kNoPaperOrigin{20, 25};
constexpr double kNoPaperCentreX = 140;
constexpr double kThumbnailScale = 0.9;
constexpr double kFirstColumnX = 20;
constexpr double kFirstRowY = 128;
constexpr double kCellStep = 128;
// The tick sits below the centre of a chosen thumbnail.
constexpr double kTickDrop = 10;

} // namespace

LMRef<PaperViewController> PaperViewController::controllerWithLayoutName(const std::string& layoutName)
{
    return lmInit(new PaperViewController,
                  [&](PaperViewController& controller) { return controller.initWithLayoutName(layoutName); });
}

void PaperViewController::registerBindings(LayoutBindings& bindings)
{
    bindings.outlet("sV", sV_);
    bindings.action("doneButton", [this](View*) { doneButton(); });
}

void PaperViewController::viewDidLoad()
{
    // Without the grid outlet nothing is built, so greentick_ stays null and thumbnails_ stays
    // empty.
    if (!sV_) {
        lmLog("Grafona: the paper chooser's layout has no grid");
        return;
    }
    sV_->setContentSize(kGridContentSize);
    sV_->setScrollEnabled(true);
    LMRef<Button> noPaper = addThumbnail("gf2_paper_btn_nopaper.png", kNoPaperOrigin, kNoPaperTag);
    // Only the horizontal centre moves, to 140, which is half the 280-point content width.
    noPaper->setCenter({kNoPaperCentreX, noPaper->center().y});
    sV_->setContentOffset(kInitialOffset);
    for (int i = 1; i <= kPaperCount; ++i) {
        // The grid has two columns 128 points apart: paper 3 lands in column 0, row 1, at (20,
        // 256).
        const int column = (i - 1) % 2;
        const int row = (i - 1) / 2;
        addThumbnail("gf2_paper_btn_" + std::to_string(i) + ".png",
                     {kFirstColumnX + kCellStep * column, kFirstRowY + kCellStep * row}, i);
    }
    greentick_ = ImageView::imageViewWithImage(imageNamed("gf2_greentick.png").get());
    sV_->addSubview(greentick_.get());
    greentick_->setCenter(noPaper->center());
}

LMRef<Button> PaperViewController::addThumbnail(const std::string& image, Point origin, int tag)
{
    LMRef<Image> picture = imageNamed(image);
    // A missing image leaves a zero-sized frame, but the button is still added and kept.
    const Size size = picture ? picture->size() : Size{};
    LMRef<Button> button = Button::buttonWithType(ButtonType::Custom);
    button->setImage(picture.get(), kControlStateNormal);
    // Thumbnails are drawn at 90% of the image size, so a 120-point square becomes 108.
    button->setFrame({origin, {size.width * kThumbnailScale, size.height * kThumbnailScale}});
    button->setTag(tag);
    button->addAction([this](Control* sender) { selectPaper(sender); }, kControlEventTouchUpInside);
    sV_->addSubview(button.get());
    thumbnails_.push_back(button);
    return button;
}

Button* PaperViewController::thumbnail(int tag) const
{
    for (const LMRef<Button>& button : thumbnails_) {
        // A linear search; if tags repeat, the first button added wins.
        if (button->tag() == tag)
            return button.get();
    }
    return nullptr;
}

void PaperViewController::selectPaper(Control* sender)
{
    const Point centre = sender->center();
    greentick_->setCenter({centre.x, centre.y + kTickDrop});
    lmLog("set new papertype to %d", static_cast<int>(sender->tag()));
    // The tick moves even without a scene; only the scene calls need one.
    if (!parent_)
        return;
    parent_->changePaper(static_cast<int>(sender->tag()));
    parent_->paperButton(false);
}

void PaperViewController::doneButton()
{
    if (parent_)
        parent_->paperButton(false);
}

void PaperViewController::scrollToTop()
{
    if (!sV_)
        return;
    // The offset change sits inside a named animation block, so the grid scrolls over
    // kScrollToTopDuration instead of jumping.
    View::beginAnimations("scrolltotop");
    View::setAnimationDuration(kScrollToTopDuration);
    sV_->setContentOffset({0, 0});
    View::commitAnimations();
}
