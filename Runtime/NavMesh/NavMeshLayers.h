#pragma once
// NavMeshLayers: the project's 32 navigation layers (the area types of polygons and off-mesh
// connections), each with a name, a traversal cost and what of it may be edited. Global manager
// slot 15. Layers 0 to 2 are built in; they are stored as "Built-in Layer n" and the others as
// "User Layer n - 3", whatever their shown names.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

#include <cstdint>
#include <string>

struct NavMeshLayerData
{
    static constexpr int32_t kEditableName = 1;
    static constexpr int32_t kEditableCost = 2;

    static const char* GetTypeString() { return "NavMeshLayerData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::string name;
    float cost = 1.0f;
    int32_t editType = 0;
};

class NavMeshLayers : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(NavMeshLayers, GlobalGameManager, 126)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static constexpr uint32_t kLayerCount = 32;
    static constexpr uint32_t kBuiltinLayerCount = 3;

    NavMeshLayers(MemoryLabel label, ObjectCreationMode mode);

    // The built-in names and costs, and every user layer's cost back to 1 (user names stay).
    void Reset() override;

    // Logs "Index out of bounds" and answers 0 for 32 and above.
    float GetLayerCost(uint32_t index) const;
    // Null for 32 and above.
    const NavMeshLayerData* GetLayer(uint32_t index) const;

private:
    NavMeshLayerData m_Layers[kLayerCount];
};

// The manager in slot 15, or null.
NavMeshLayers* GetNavMeshLayers();

void RegisterClassCallbacks_NavMeshLayers();
