#pragma once
// The boxes' texts: the tips table's texts filled with values, and the few conversions every box
// makes between managed strings, labels and the game's log.
//
// FillPlaceholders is composite formatting ({0}, {1,-6}, "{{" for a brace), except that a
// placeholder without a value, or one that does not parse, stays as written and the row is logged
// once, instead of the whole tip failing.

#include "Game/UI/LabelText.h"
#include "Managed/UIKit/UILabel.tav.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gameui
{
std::string FillPlaceholders(uint32_t row, const std::string& text, const std::vector<std::string>& values);
// The text in UTF-8; empty for null.
std::string Utf8Of(tavrec::vm::StringRef text);
// A line of the game's log (Debuger).
void LogLine(const std::string& text);
// The common floating tip, when the box manager is up.
void ShowCommonTip(tavrec::vm::StringRef text);
// Sets the label's text when there is a label (the managed text's form is in LabelText.h).
void SetLabelText(tavrec::vm::Ref<uikit::UILabel> label, const std::string& text);
}
