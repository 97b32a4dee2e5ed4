/*
 * Keeps the navigation layers in a fixed table that is stored slot by slot and read by index.
 * Transfer gives each slot a property name made from its position, so a renamed layer still loads
 * into the same place. Reset restores the built-in rows, and the getters check the index before
 * they touch the table.
 */
#include "Runtime/NavMesh/NavMeshLayers.h"

#include <cstdio>

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(NavMeshLayers)

template <class TransferFunction>
void NavMeshLayerData::Transfer(TransferFunction& transfer)
{
    // What may not be edited is marked so in the type tree, from the entry's own edit mask.
    transfer.Transfer(name, "name", (editType & kEditableName) != 0 ? kMetaNone : kMetaNotEditable);
    // The name can end on any byte, so the stream is aligned before the cost. Reading and writing
    // share this step, which makes it part of the stored layout.
    transfer.Align();
    transfer.Transfer(cost, "cost", (editType & kEditableCost) != 0 ? kMetaNone : kMetaNotEditable);
    transfer.Transfer(editType, "editType", kMetaHidden | kMetaNotEditable);
}

NavMeshLayers::NavMeshLayers(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

template <class TransferFunction>
void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    for (uint32_t i = 0; i < kLayerCount; ++i)
    {
        // The longest result, "Built-in Layer 2", needs 17 bytes with its terminator. Index 3
        // becomes "User Layer 0" and index 31 "User Layer 28".
        char name[32];
        if (i < kBuiltinLayerCount)
            std::snprintf(name, sizeof(name), "Built-in Layer %u", i);
        else
            std::snprintf(name, sizeof(name), "User Layer %u", i - kBuiltinLayerCount);
        transfer.Transfer(m_Layers[i], name);
    }
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(NavMeshLayers)

void NavMeshLayers::Reset()
{
    Super::Reset();
    m_Layers[0] = {"Default", 1.0f, NavMeshLayerData::kEditableCost};
    // An edit mask of 0 marks both the name and the cost as not editable.
    m_Layers[1] = {"Not Walkable", 1.0f, 0};
    m_Layers[2] = {"Jump", 2.0f, NavMeshLayerData::kEditableCost};
    for (uint32_t i = kBuiltinLayerCount; i < kLayerCount; ++i)
    {
        m_Layers[i].cost = 1.0f;
        m_Layers[i].editType = NavMeshLayerData::kEditableName | NavMeshLayerData::kEditableCost;
    }
}

float NavMeshLayers::GetLayerCost(uint32_t index) const
{
    if (index >= kLayerCount)
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Layers[index].cost;
}

const NavMeshLayerData* NavMeshLayers::GetLayer(uint32_t index) const
{
    return index < kLayerCount ? &m_Layers[index] : nullptr;
}

NavMeshLayers* GetNavMeshLayers()
{
    return static_cast<NavMeshLayers*>(GetGameManagerBySlot(kNavMeshLayersSlot));
}

void RegisterClassCallbacks_NavMeshLayers()
{
    RegisterClassCallbacks(NavMeshLayers::kClassID, &NavMeshLayers::RegisterClass, nullptr, nullptr, nullptr);
}
