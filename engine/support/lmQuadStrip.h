#pragma once
// Draws one quad of the engine's vertex layout as a triangle strip from client arrays.

#include "lmTypes.h"

// Copies `quad` into a staging quad of the calling thread and draws its four corners in quad
// order (tl, bl, tr, br). The vertex, colour and texture-coordinate arrays are pointed at the
// staging quad only when the current context's arrays point elsewhere: arrays that move make the
// driver revalidate them at the next draw, which for a single quad adds about a quarter to the
// draw's cost. Expects the three arrays enabled and no array buffer bound, as the engine leaves
// them.
void lmDrawQuadStrip(const lmV3F_C4B_T2F_Quad& quad);
