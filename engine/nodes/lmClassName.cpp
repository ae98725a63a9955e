/*
 * Reads an object's class name from its runtime type for descriptions.
 */
#include "nodes/lmClassName.h"

#include <typeinfo>

std::string lmClassName(const LMObject& object)
{
    return lmTypeName(typeid(object));
}
