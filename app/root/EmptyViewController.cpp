/*
 * Makes the controller with lmInit and its plain init.
 */
#include "root/EmptyViewController.h"

LMRef<EmptyViewController> EmptyViewController::emptyViewController()
{
    return lmInit(new EmptyViewController, [](EmptyViewController& c) { return c.init(); });
}
