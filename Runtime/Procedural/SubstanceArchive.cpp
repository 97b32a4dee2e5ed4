/*
 * Holds a package's bytes, which are serialized, and linked binaries by prototype name, which live
 * only in memory. SaveLinkedData copies a block in, GetLinkedData lends it out, and the destructor
 * frees it, so borrowed pointers must not outlive the archive.
 */
#include "Runtime/Procedural/SubstanceArchive.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Procedural/SubstanceSystem.h"

#include <cstdlib>
#include <cstring>

OVRIN_IMPLEMENT_OBJECT_CLASS(SubstanceArchive)

template <class TransferFunction> void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PackageData, "m_PackageData");
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(SubstanceArchive)

SubstanceArchive::~SubstanceArchive()
{
    // The map holds raw pointers from aligned_alloc, which std::free releases.
    for (auto& [prototype, block] : m_LinkedData)
        std::free(block);
}

bool SubstanceArchive::SaveLinkedData(const std::string& prototype, const void* data, size_t size)
{
    if (HasLinkedData(prototype))
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    // aligned_alloc wants a multiple of the alignment, so 33 bytes become (33 + 31) / 32 * 32 =
    // 64. A size of 0 yields null and is reported as a failed allocation.
    void* block = size ? std::aligned_alloc(32, (size + 31) / 32 * 32) : nullptr;
    if (block == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    std::memcpy(block, data, size);
    // The name was checked above, so emplace does insert; on a duplicate it would drop the pointer
    // and leak the block.
    m_LinkedData.emplace(prototype, block);
    return true;
}

const void* SubstanceArchive::GetLinkedData(const std::string& prototype) const
{
    const auto found = m_LinkedData.find(prototype);
    return found == m_LinkedData.end() ? nullptr : found->second;
}

void AddClassCallbacks_SubstanceArchive()
{
    // The class brings the one procedural texture system into existence for the whole run.
    RegisterClassCallbacks(SubstanceArchive::kClassID, &SubstanceArchive::RegisterClass, &CreateSubstanceSystem, nullptr,
                           &DestroySubstanceSystem);
}
