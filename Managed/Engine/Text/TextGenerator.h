#pragma once
// OvrinEngine.TextGenerator, TextGenerationSettings and Font (TextGenerator.tav): text laid out for
// the UI toolkit and scripts through a native generation record, and the managed face of a font.

#include "Managed/Engine/Text/TextGenerator.tav.h"
