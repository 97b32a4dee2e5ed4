#include "Runtime/MeshTexture/MeshFilter.h"

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"

#include <vector>

OVRIN_IMPLEMENT_OBJECT_CLASS(MeshFilter)

namespace
{
std::vector<MeshFilterHandOffFunction>& HandOffs()
{
    static std::vector<MeshFilterHandOffFunction> functions;
    return functions;
}

void HandToSiblings(MeshFilter& filter, bool onlyWhenDifferent)
{
    if (filter.GetGameObjectPtr() == nullptr)
        return;
    // A hand-over may run code that destroys the filter: look it up again after each.
    const int32_t id = filter.GetInstanceID();
    for (MeshFilterHandOffFunction function : HandOffs())
    {
        MeshFilter* alive = ResolveInstanceIDAs<MeshFilter>(id);
        if (alive == nullptr || alive->GetGameObjectPtr() == nullptr)
            return;
        function(*alive, onlyWhenDifferent);
    }
}

void OnFilterDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToSiblings();
}

void InitializeMeshFilterClass()
{
    RegisterRenamedSerializedField("MeshFilter", "m_LodMesh", "m_Mesh");
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(MeshFilter::kClassID, kMsgOnDidAddComponent, &OnFilterDidAddComponent, 0);
}
}

void AddMeshFilterHandOff(MeshFilterHandOffFunction function)
{
    std::vector<MeshFilterHandOffFunction>& functions = HandOffs();
    for (MeshFilterHandOffFunction known : functions)
        if (known == function)
            return;
    functions.push_back(function);
}

void MeshFilter::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    AssignMeshToSiblings();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    HandToSiblings(*this, false);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* own = Mesh::InstantiateForOwner(m_Mesh.Resolve(), this);
    if (own != nullptr && own->GetInstanceID() != m_Mesh.GetInstanceID())
        SetSharedMesh(PPtr<Mesh>(own));
    return own;
}

void MeshFilter::AssignMeshToSiblings()
{
    HandToSiblings(*this, true);
}

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", 0x800);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(MeshFilter)

void RegisterClassCallbacks_MeshFilter()
{
    RegisterClassCallbacks(MeshFilter::kClassID, &MeshFilter::RegisterClass, &InitializeMeshFilterClass, nullptr,
                           nullptr);
}
