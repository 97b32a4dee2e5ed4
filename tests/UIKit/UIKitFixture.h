#pragma once
// What the kit's tests share: the engine and the script runtime started once with the engine API
// and the kit's assembly, the kit's shaders by name, flat atlases, and game objects made through
// the engine API and destroyed after each test.

#include "Managed/Engine/Animation/Animation.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIDrawCall.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIRoot.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace uikittest
{
using tavrec::vm::Ref;
namespace engine = ovrinengine;

// The assembly files the script runtime loads: the engine API's, the kit's, the receivers' and
// those of the area whose tests these are (each area's start-up file defines it).
std::vector<std::string> KitTestAssemblyFiles();

class UIKitTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object under parent (a root for null), destroyed with the fixture.
    Ref<engine::GameObject> MakeObject(const char* name, engine::GameObject* parent = nullptr);
    template <class T> Ref<T> Add(engine::GameObject* go)
    {
        return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
    }
    // A panel on a new object under parent.
    Ref<uikit::UIPanel> MakePanel(const char* name, int depth, engine::GameObject* parent = nullptr);
    // An atlas of a flat texture of the size whose sprites, 16 by 16 pixels each, stand in a row.
    Ref<uikit::UIAtlas> MakeAtlas(const char* name, std::initializer_list<const char*> sprites, int textureWidth = 128,
                                  int textureHeight = 64);
    Ref<uikit::UISprite> MakeSprite(engine::GameObject* parent, uikit::UIAtlas* atlas, const char* spriteName, int depth);
    // A texture of the size, white.
    Ref<engine::Texture2D> MakeTexture(int width, int height);
    // A dynamic font over the font file at the size, drawn with the kit's shader.
    Ref<engine::Font> MakeFont(const char* path, int size);
    // A legacy animation on the object whose one clip, its default, of the name moves it from y 0
    // to y 1 in a second along flat keys (3t^2 - 2t^3 of its time).
    Ref<engine::Animation> AddRiseAnimation(engine::GameObject* go, const char* clipName);
    // What the frame's LateUpdate does.
    static void Frame() { uikit::UIPanel::UpdateAll(); }
    // The draw calls of the panel as (render queue, widget count) pairs.
    static std::vector<std::pair<int, int>> CallsOf(uikit::UIPanel* panel);
    // Where a draw call draws its vertex of that index, in its panel's space: the vertex through
    // the call's object, which a call following its moved widgets places away from the panel.
    static engine::Vector3 DrawnVertex(uikit::UIDrawCall* call, int vertex);
    static tavrec::vm::StringRef Text(const char* text);

    tavrec::gc::ScannedVector<engine::Object*> m_Made;
};
}
