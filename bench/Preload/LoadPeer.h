#pragma once
// The peer of loading a file of game objects with transforms: the file's bytes read into memory
// with plain file I/O, then every object allocated on glibc memory and constructed, each transform
// given its parent's index as the file gives it. Shared by the timed benchmark and the process that
// measures each side's peak memory.

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

enum LoadShape
{
    kTreeShape,
    kOneParentShape
};
constexpr int kTreeBranching = 4;

// Node i's parent: node 0 (one parent) or (i - 1) / 4 (tree); -1 for the root.
inline int ParentIndexOf(LoadShape shape, int node)
{
    return node == 0 ? -1 : shape == kTreeShape ? (node - 1) / kTreeBranching : 0;
}

// Engine objects constructed on glibc memory: no instance ID, no map, no engine allocator.
template <class T>
struct OnGlibc
{
    using Object = T;
    static T* Make() { return new (std::malloc(sizeof(T))) T(kMemBaseObject, kCreateObjectFromNonMainThread); }
    static void Free(T* object)
    {
        object->~T();
        std::free(object);
    }
};

// Plain stand-ins of the engine classes' sizes, allocated with glibc as a user would.
template <size_t Size>
struct PlainObject
{
    static void* operator new(size_t size) { return std::malloc(size); }
    static void operator delete(void* pointer) { std::free(pointer); }
    virtual ~PlainObject() = default;
    char payload[Size - sizeof(void*)] = {};
};
template <size_t Size>
struct Plain
{
    using Object = PlainObject<Size>;
    static Object* Make() { return new Object(); }
    static void Free(Object* object) { delete object; }
};

template <class GameObjects, class Transforms>
struct PeerObjects
{
    std::vector<typename GameObjects::Object*> gameObjects;
    std::vector<typename Transforms::Object*> transforms;
    std::vector<int> parents;

    explicit PeerObjects(int count)
        : gameObjects(size_t(count)), transforms(size_t(count)), parents(size_t(count))
    {
    }

    // False when the file cannot be read whole.
    bool ReadAndConstruct(const std::string& path, LoadShape shape)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr)
            return false;
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        char* bytes = size > 0 ? static_cast<char*>(std::malloc(size_t(size))) : nullptr;
        const bool read = bytes != nullptr && std::fread(bytes, 1, size_t(size), file) == size_t(size);
        std::fclose(file);
        if (!read)
        {
            std::free(bytes);
            return false;
        }
        benchmark::DoNotOptimize(bytes);
        for (size_t i = 0; i < gameObjects.size(); ++i)
        {
            gameObjects[i] = GameObjects::Make();
            transforms[i] = Transforms::Make();
            parents[i] = ParentIndexOf(shape, int(i));
        }
        benchmark::DoNotOptimize(transforms.data());
        benchmark::DoNotOptimize(parents.data());
        std::free(bytes);
        return true;
    }

    void Free()
    {
        for (size_t i = 0; i < gameObjects.size(); ++i)
        {
            Transforms::Free(transforms[i]);
            GameObjects::Free(gameObjects[i]);
        }
    }
};

using GlibcPeerObjects = PeerObjects<OnGlibc<GameObject>, OnGlibc<Transform>>;
