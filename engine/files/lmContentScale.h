#pragma once
// The process-wide content scale factor: 1 on ordinary screens, 2 on double-resolution ones.
// Pixels = points x factor. The director sets it; file look-ups read it to prefer "-hd" files.

extern double lmContentScaleFactor;
