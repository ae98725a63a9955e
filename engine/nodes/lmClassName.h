#pragma once
// The readable class name of an object, for descriptions.

#include "LMObject.h"

#include <string>

std::string lmClassName(const LMObject& object);
