// The paper chooser's place in the scene: made at set-up below the screen, slid in and out by the
// paper button, the engine stopped while it is up.

#include "scene/HelloWorld.h"

void HelloWorld::setupPaperChooser()
{
    paperViewController_ = PaperViewController::controllerWithLayoutName(
        host_.isIphone5() ? "PaperViewController_ip5" : "PaperViewController");
    paperViewController_->setParent(this);
    View* chooser = paperViewController_->view();
    host_.rootView()->addSubview(chooser);
    // Closed is one view height down, where the close slide takes it too.
    chooser->setTransform(AffineTransformMakeTranslation(0, chooser->bounds().size.height));
}

HelloWorld::PaperChooserState HelloWorld::paperChooserState() const
{
    const bool moving = RunLoop::main()->now() < paperSlideEnd_;
    if (paperChooserShown_)
        return moving ? PaperChooserState::Opening : PaperChooserState::Shown;
    return moving ? PaperChooserState::Closing : PaperChooserState::Hidden;
}

void HelloWorld::paperButton(bool withSound)
{
    if (host_.helpOnDisplay())
        return;
    host_.rootView()->bringSubviewToFront(paperViewController_->view());
    // The slides are timed here: the view's transform is already at its end while it moves.
    switch (paperChooserState()) {
    case PaperChooserState::Hidden: return openPaperChooser(withSound);
    case PaperChooserState::Shown: return closePaperChooser();
    case PaperChooserState::Opening:
    case PaperChooserState::Closing: return;
    }
}

void HelloWorld::openPaperChooser(bool withSound)
{
    if (withSound)
        playSelectSound();
    stopLumara();
    slidePaperChooser(kPaperOpenDuration, true);
    if (doneScroll_)
        return;
    doneScroll_ = true;
    LMRef<PaperViewController> chooser = paperViewController_;
    paperScrollTimer_ = RunLoop::main()->scheduleTimer(kPaperScrollDelay, false, [chooser](Timer&) {
        chooser->scrollToTop();
    });
}

void HelloWorld::closePaperChooser()
{
    startLumara();
    slidePaperChooser(kPaperCloseDuration, false);
    paperRefreshTimer_ =
        RunLoop::main()->scheduleTimer(kPaperCloseDuration, false, [this](Timer&) { checkNeedsRefresh(); });
    checkNeedsRefresh();
}

void HelloWorld::slidePaperChooser(double duration, bool shown)
{
    paperChooserShown_ = shown;
    paperSlideEnd_ = RunLoop::main()->now() + duration;
    View* chooser = paperViewController_->view();
    const double translation = shown ? 0 : chooser->bounds().size.height;
    View::animateWithDuration(duration,
                              [chooser, translation] { chooser->setTransform(AffineTransformMakeTranslation(0, translation)); });
}

void HelloWorld::checkNeedsRefresh()
{
    if (!needsRefresh_)
        return;
    newBaseSprite();
    needsRefresh_ = false;
}
