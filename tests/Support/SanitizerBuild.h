#pragma once
// The engine's answer, for the tests that include it from here.
#include "Runtime/ObjectModel/Utilities/SanitizerBuild.h"
