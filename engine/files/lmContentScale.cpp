/*
 * Defines the shared content scale factor, which starts at 1.
 */
#include "files/lmContentScale.h"

double lmContentScaleFactor = 1.0;
