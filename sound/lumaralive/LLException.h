#pragma once
// The exception the score clients raise for a caller's mistake, before anything is sent.

#include "NamedException.h"

class LLException : public NamedException {
public:
    using NamedException::NamedException;
};
