#pragma once
// The two projection helpers of the director's 3D projection and of node cameras. Both multiply
// the current GL matrix, in single precision.

// A perspective volume: field of view in degrees (vertical), aspect = width / height.
void lmPerspective(float fovy, float aspect, float zNear, float zFar);

// Looks from the eye at the centre with the given up direction, then moves the eye to the origin.
void lmLookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ, float upX,
              float upY, float upZ);
