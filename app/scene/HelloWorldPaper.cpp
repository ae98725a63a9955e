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
    chooser->setTransform(AffineTransformMakeTranslation(0, size_.height));
}

void HelloWorld::paperButton(bool withSound)
{
    if (host_.helpOnDisplay())
        return;
    host_.rootView()->bringSubviewToFront(paperViewController_->view());
    // The slides are tracked here: the view's transform is already at its end while it moves.
    switch (paperChooserState_) {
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
    slidePaperChooser(kPaperOpenDuration, 0, PaperChooserState::Opening);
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
    slidePaperChooser(kPaperCloseDuration, paperViewController_->view()->bounds().size.height,
                      PaperChooserState::Closing);
    paperRefreshTimer_ =
        RunLoop::main()->scheduleTimer(kPaperCloseDuration, false, [this](Timer&) { checkNeedsRefresh(); });
    checkNeedsRefresh();
}

void HelloWorld::slidePaperChooser(double duration, double translation, PaperChooserState moving)
{
    paperChooserState_ = moving;
    const PaperChooserState rest =
        moving == PaperChooserState::Opening ? PaperChooserState::Shown : PaperChooserState::Hidden;
    View* chooser = paperViewController_->view();
    LMRef<HelloWorld> self(this);
    View::animateWithDuration(
        duration, [chooser, translation] { chooser->setTransform(AffineTransformMakeTranslation(0, translation)); },
        [self, rest](bool) { self->paperChooserState_ = rest; });
}

void HelloWorld::checkNeedsRefresh()
{
    if (!needsRefresh_)
        return;
    newBaseSprite();
    needsRefresh_ = false;
}
