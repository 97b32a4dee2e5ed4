#pragma once
// OvrinEngine.TextEditor (TextEditor.tav): one text's editing state and the clipboard.

#include "Managed/Engine/GUI/TextEditor.tav.h"
