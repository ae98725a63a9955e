#pragma once
// Runs a step of a test just as Tremor is asked to open a file, after the checked opener has
// opened it. This program's definition of ov_open_callbacks stands in front of Tremor's, runs the
// step once, and passes every call on.
#include <functional>

void beforeNextOggOpen(std::function<void()> step);
