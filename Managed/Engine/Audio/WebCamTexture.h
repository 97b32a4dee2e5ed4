#pragma once
// OvrinEngine.WebCamTexture (WebCamTexture.tav): forwarded to the audio bindings.

#include "Managed/Engine/Audio/WebCamTexture.tav.h"
