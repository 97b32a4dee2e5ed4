#pragma once
// The scene a benchmark builds by hand: what belongs to it (neither an asset nor a pool's object
// kept out of the scene's saves, such as the UI kit's released draw calls), its tear-down, and a
// fixture a benchmark keeps from run to run, made by its first run and gone after its last (left,
// its objects would join the scenes of the program's later benchmarks).

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "bench/Support/BenchCensus.h"

#include <utility>
#include <vector>

inline bool KeptOutOfTheScene(const Object& object)
{
    if ((object.GetHideFlags() & kDontSave) != 0)
        return true;
    const GameObject* holder = object.IsDerivedFrom<Component>() ? static_cast<const Component&>(object).GetGameObjectPtr() : nullptr;
    return holder != nullptr && (holder->GetHideFlags() & kDontSave) != 0;
}

inline bool InTheScene(const GameObject& gameObject)
{
    return !gameObject.IsPersistent() && !KeptOutOfTheScene(gameObject);
}

// Every game object of the scene, root by root with its children.
inline void DestroySceneGameObjects()
{
    std::vector<int> ids;
    Object::FindInstanceIDsOfClassID(GameObject::kClassID, &ids, false);
    for (int id : ids)
    {
        // Looked up again: a behaviour's destruction may have destroyed others.
        GameObject* gameObject = ObjectCast<GameObject>(Object::FindByInstanceIDUnlocked(id));
        if (gameObject == nullptr || !InTheScene(*gameObject))
            continue;
        Transform* transform = gameObject->QueryComponent<Transform>();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectImmediate(gameObject);
    }
}

// The assets a fixture made (clips, controllers, meshes), destroyed with it: they belong to no
// scene, so DestroySceneGameObjects leaves them.
class MadeAssets
{
public:
    MadeAssets() = default;
    MadeAssets(MadeAssets&& other) noexcept : m_IDs(std::exchange(other.m_IDs, {})) {}
    MadeAssets(const MadeAssets&) = delete;
    MadeAssets& operator=(const MadeAssets&) = delete;
    ~MadeAssets() { DestroyAll(); }
    // Last made first; each looked up again, as one asset's destruction may have taken another.
    void DestroyAll()
    {
        for (auto id = m_IDs.rbegin(); id != m_IDs.rend(); ++id)
            if (Object* object = Object::FindByInstanceIDUnlocked(*id))
                DestroyObjectImmediate(object);
        m_IDs.clear();
    }
    template <class T> T* Add(T* asset)
    {
        m_IDs.push_back(asset->GetInstanceID());
        return asset;
    }

private:
    std::vector<int> m_IDs;
};

// As below, for a fixture make returns made with new.
template <class Fixture, class Make>
Fixture& SceneKeptForThisBenchmark(Make make)
{
    static Fixture* fixture = nullptr;
    if (fixture == nullptr)
    {
        fixture = make();
        AfterThisBenchmark([] {
            DestroySceneGameObjects();
            delete fixture;
            fixture = nullptr;
        });
    }
    return *fixture;
}

template <class Fixture>
Fixture& SceneKeptForThisBenchmark()
{
    return SceneKeptForThisBenchmark<Fixture>([] { return new Fixture(); });
}
