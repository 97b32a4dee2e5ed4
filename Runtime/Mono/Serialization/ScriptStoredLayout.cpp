// A behaviour's serialized fields depend on its script: before a behaviour stored under another
// layout is converted into its class's, the stored script reference binds the script, so that the
// behaviour's type tree holds the script's fields as they are now.

#include "Runtime/AssetFiles/Serialize/SerializedFile.h"
#include "Runtime/AssetFiles/Serialize/StoredTypeTreeRead.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Serialization/ScriptTransfers.h"

#include <cstring>

namespace
{
void BindStoredScript(Object& object, const StoredObjectData& stored)
{
    auto* behaviour = ObjectCast<MonoBehaviour>(&object);
    const TypeTreeNode* field = nullptr;
    size_t offset = 0;
    if (behaviour == nullptr || !FindStoredField(stored.tree, stored.bytes, stored.size, stored.start, "m_Script", field, offset) ||
        field->m_ByteSize != 8 || stored.size - offset < 8)
        return;
    int32_t fileID = 0;
    int32_t pathID = 0;
    std::memcpy(&fileID, stored.bytes + offset, 4);
    std::memcpy(&pathID, stored.bytes + offset + 4, 4);
    int32_t instanceID = fileID;
    if ((stored.options & kTransferFileReferences) != 0)
        SerializedReferenceToInstanceID(fileID, pathID, instanceID);
    if (instanceID != behaviour->GetScriptInstanceID())
        behaviour->SetScript(PPtr<MonoScript>(instanceID).Resolve());
}
}

void InstallStoredBehaviourLayout()
{
    SetStoredLayoutPreparer(MonoBehaviour::kClassID, &BindStoredScript);
}
