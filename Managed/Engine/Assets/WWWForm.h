#pragma once
// OvrinEngine.WWWForm and WWWTranscoder (WWWForm.tav): form bodies and their escaping.

#include "Managed/Engine/Assets/WWWForm.tav.h"
