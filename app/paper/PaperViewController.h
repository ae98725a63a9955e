#pragma once
// The paper chooser: a full-screen panel with a scrolling grid of the twenty papers and the
// no-paper choice. A choice marks its thumbnail with the tick, tells the scene to change its
// paper and asks the scene to slide the panel away; the scene slides it in and out (see
// HelloWorld::paperButton). Main thread.

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

#include <string>
#include <vector>

class HelloWorld;

class PaperViewController : public ViewController {
public:
    // From the layout file `layoutName` ("PaperViewController", or "PaperViewController_ip5" on
    // 568-point screens), which gives the grid scroll view `sV` and a done button.
    static LMRef<PaperViewController> controllerWithLayoutName(const std::string& layoutName);

    // The scene, not retained: it owns the chooser.
    HelloWorld* parent() const { return parent_; }
    void setParent(HelloWorld* parent) { parent_ = parent; }

    // Builds the grid: the no-paper button at the top, the twenty papers two to a row below it,
    // the tick on the no-paper button, and the grid scrolled near its end.
    void viewDidLoad() override;
    void registerBindings(LayoutBindings& bindings) override;

    // A thumbnail's action: its tag is the paper number (1..20, 22 for no paper).
    void selectPaper(Control* sender);
    void doneButton();
    // Scrolls the grid to its top in a one-second animation named "scrolltotop".
    void scrollToTop();

    ScrollView* sV() const { return sV_.get(); }
    ImageView* greentick() const { return greentick_.get(); }
    // The thumbnail of paper `tag`; null for other numbers (or before the view loaded).
    Button* thumbnail(int tag) const;

    static constexpr int kPaperCount = 20;
    static constexpr int kNoPaperTag = 22;
    static constexpr double kScrollToTopDuration = 1.0;

protected:
    PaperViewController() = default;

private:
    LMRef<Button> addThumbnail(const std::string& image, Point origin, int tag);

    HelloWorld* parent_ = nullptr;
    LMRef<ScrollView> sV_;
    LMRef<ImageView> greentick_;
    std::vector<LMRef<Button>> thumbnails_;
};
