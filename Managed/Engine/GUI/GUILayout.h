#pragma once
// The automatic layout (GUILayout.tav): options, entries, groups, scroll groups, word-wrap sizers,
// the per-behaviour and per-window caches and the GUILayout controls.

#include "Managed/Engine/GUI/GUILayout.tav.h"
