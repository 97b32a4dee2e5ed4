#pragma once
// A frame range of a clip as a clip of its own: each transform and float curve cut to [start, end]
// with interpolated end keys, shifted to begin at time 0, optionally closed by a loop key that
// repeats the first pose one sample after the end. Object-reference curves and events are left as
// the destination has them.

#include "Runtime/Animation/Clips/AnimationCurveRecords.h"

class AnimationClip;

void ExtractClipFrameRange(const AnimationClip& source, AnimationClip& destination, float time0, float time1,
                           bool addLoopFrame);

// The pieces, one instance per key type (float, Vector3f, Quaternionf).
// Keys of source within [start, end] (ends clamped to its keys, interpolated when no key lies
// within 0.001), shifted by start. False, and destination untouched, for fewer than 2 keys or a
// range under 0.001 long.
template <class T>
bool ExtractCurveRange(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float start, float end);
// Index of the key nearest t (ties to the earlier).
template <class T>
int NearestKeyIndex(const AnimationCurveTpl<T>& curve, float t);
// The key at t on the Hermite segment from k0 to k1 (the end value held outside it; stepped
// segments give the left value and slopes of +infinity).
template <class T>
KeyframeTpl<T> InterpolateKey(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float t);
// Adds a key at time repeating the first key, then smooths the tangents of the first and last keys.
template <class T>
void AddLoopFrame(AnimationCurveTpl<T>& curve, float time);
template <class T>
void SmoothLoopTangent(AnimationCurveTpl<T>& curve, int index, float bias);
// Negates the last rotation when it lies in the other hemisphere from the one before.
void AlignLastKeyHemisphere(QuaternionCurve& curve);
