#pragma once
// The built-in default skin "GameSkin/GameSkin.guiskin": its images drawn and its twenty fixed styles
// filled over them, for the sample writer's default resources.

#include <map>
#include <string>

class MonoBehaviour;
class MonoScript;
class Texture2D;

// A small image for one of the skin's texture names (or "WarningSign.psd"): a panel with a darker
// rim and clear corners, lighter for hover, darker for active and on.
void DrawSkinImage(Texture2D& texture);

// Binds the host to the GUISkin script and fills the skin's fixed styles over the images, found by
// their resource names. Without the script runtime the host keeps only its script: the styles take
// their defaults when it loads.
void FillDefaultSkin(MonoBehaviour& host, MonoScript& skinScript, const std::map<std::string, Texture2D*>& images);
