#pragma once
// A loaded screen (from a bundle or the player's packaged resources) against its source: every
// difference of names, layers, tags, states, places, components and their fields, children in order.

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tools/ContentWriter/Game/UiContent.h"

#include <string>
#include <vector>

namespace uicontenttest
{
// The components a source names: neither the transform nor the renderer a particle system brings.
inline std::vector<Component*> NonTransformComponents(GameObject& object)
{
    std::vector<Component*> components;
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        Component* component = object.GetComponentAtIndex(i);
        if (dynamic_cast<Transform*>(component) == nullptr && component->GetClassName() != "ParticleSystemRenderer")
            components.push_back(component);
    }
    return components;
}

// A script's class as a source names it: "BoneKit.BoneAnimation" for a class of a namespace.
inline std::string SourceClassName(const MonoScript& script)
{
    return script.GetNameSpace().empty() ? script.GetScriptClassName() : script.GetNameSpace() + "." + script.GetScriptClassName();
}

// The native objects a loaded prefab's bone animations hold in a field ("characterAsset",
// "atlasTexture"), over its whole tree, in order.
inline std::vector<Object*> BoneAnimationFields(GameObject& object, const char* field)
{
    std::vector<Object*> found;
    for (Component* component : NonTransformComponents(object))
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(component);
        if (behaviour == nullptr || !behaviour->IsInstanceBound() || behaviour->GetScript() == nullptr ||
            SourceClassName(*behaviour->GetScript()) != "BoneKit.BoneAnimation")
            continue;
        auto** held = static_cast<ScriptingObject**>(ScriptingFieldAddress(behaviour->GetInstance(), field));
        found.push_back(held != nullptr && *held != nullptr ? static_cast<Object*>(ScriptingObjectGetNativePointer(*held)) : nullptr);
    }
    Transform& transform = *object.QueryComponent<Transform>();
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        for (Object* held : BoneAnimationFields(transform.GetChild(i)->GetGameObject(), field))
            found.push_back(held);
    return found;
}

// A character is no resource of its own: {"character": name} names the asset and atlas the
// prefab's bone animation holds, when the asset is the character's by name (held keeps them).
inline void FindCharactersThroughBoneAnimations(gamecontent::UiReferenceScope& scope, GameObject& root, std::vector<Object*>& held)
{
    scope.character = [&root, &held](const std::string& name, std::string& problem) -> const std::vector<Object*>* {
        const std::vector<Object*> assets = BoneAnimationFields(root, "characterAsset");
        const std::vector<Object*> atlases = BoneAnimationFields(root, "atlasTexture");
        for (size_t i = 0; i < assets.size(); ++i)
            if (assets[i] != nullptr && name == assets[i]->GetName())
                return &(held = {assets[i], atlases[i]});
        problem = "no bone animation of the character \"" + name + "\"";
        return nullptr;
    };
}

// Each difference as "<where><JSON path>: <what>"; none when the object is what the node says.
inline void NodeDifferences(const gamecontent::ScreenNode& node, GameObject& object, const gamecontent::UiReferenceScope& scope,
                            const std::string& where, std::vector<std::string>& differences)
{
    const std::string at = where + node.jsonPath + ": ";
    const auto differ = [&](bool same, const std::string& what) {
        if (!same)
            differences.push_back(at + what);
        return same;
    };
    differ(object.GetName() == node.name, "name " + std::string(object.GetName()));
    differ(object.GetLayer() == uint32_t(node.layer), "layer " + std::to_string(object.GetLayer()));
    differ(object.GetTag() == node.tag, "tag " + std::to_string(object.GetTag()));
    differ(object.IsSelfActive() == node.active, "active state");
    Transform* transform = object.QueryComponent<Transform>();
    if (!differ(transform != nullptr, "no transform"))
        return;
    const Vector3f position = transform->GetLocalPosition(), scale = transform->GetLocalScale();
    differ(position.x == node.position[0] && position.y == node.position[1] && position.z == node.position[2], "position");
    differ(scale.x == node.scale[0] && scale.y == node.scale[1], "scale");
    const std::vector<Component*> components = NonTransformComponents(object);
    if (!differ(components.size() == node.components.size(), std::to_string(components.size()) + " components"))
        return;
    for (size_t i = 0; i < components.size(); ++i)
    {
        const gamecontent::ComponentSource& source = node.components[i];
        const std::string component = where + source.jsonPath + ": ";
        auto* behaviour = dynamic_cast<MonoBehaviour*>(components[i]);
        if (behaviour == nullptr)
        {
            if (components[i]->GetClassName() != source.className)
                differences.push_back(component + "class " + components[i]->GetClassName());
            continue;
        }
        if (behaviour->GetScript() == nullptr || SourceClassName(*behaviour->GetScript()) != source.className)
        {
            differences.push_back(component + "missing script or another class");
            continue;
        }
        if (behaviour->GetEnabled() != source.enabled)
            differences.push_back(component + (behaviour->GetEnabled() ? "enabled" : "disabled"));
        std::string difference;
        if (!gamecontent::ScriptFieldsMatch(behaviour->IsInstanceBound() ? behaviour->GetInstance() : nullptr, source.fields,
                                            scope, difference))
            differences.push_back(component + difference);
    }
    if (!differ(transform->GetChildrenCount() == int(node.children.size()),
                std::to_string(transform->GetChildrenCount()) + " children"))
        return;
    for (size_t i = 0; i < node.children.size(); ++i)
        NodeDifferences(node.children[i], transform->GetChild(int(i))->GetGameObject(), scope, where, differences);
}
}
