#pragma once
// Orientation numbers shared by the shell's views and controllers: 1 portrait, 2 portrait upside
// down, 3 and 4 the two landscape orientations, 5 automatic rotation where a request is meant.
// The autorotation bit of orientation n is 1 << (n - 1); the interface mask is 1 << n.

struct Transform2D
{
    float a, b, c, d; // the rotation matrix [a c; b d]
};

// 1 to 4 are kept, anything else gives 1.
int EngineOrientationFromInterface(int orientation);
// The engine orientation and its autorotation bit (mask may be null).
int EngineOrientationAndMask(int orientation, int* mask);
int InterfaceOrientationMask(int orientation);
// 2: half a turn, 3: a quarter turn, 4: a quarter turn back, others identity.
Transform2D RotationForOrientation(int orientation);
// Undoes the rotation of from, then applies that of to.
Transform2D RelativeRotation(int from, int to);
Transform2D Concatenate(const Transform2D& first, const Transform2D& then);
Transform2D Invert(const Transform2D& transform);
