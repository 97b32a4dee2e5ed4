#pragma once
// SubstanceArchive: the asset that carries a procedural-texture package, the graphs materials are
// generated from. Linking pushes its bytes into the kit's linker and keeps per-run marks here, and
// materials linked alone may keep their linked binary in it, by prototype name. Its class's
// initialisation makes the one procedural texture system, its cleanup destroys it. It stores the
// package bytes only.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class SubstanceArchive : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(SubstanceArchive, NamedObject, 184)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    ~SubstanceArchive() override;

    void SetPackageData(std::vector<uint8_t> bytes) { m_PackageData = std::move(bytes); }
    const std::vector<uint8_t>& GetPackageData() const { return m_PackageData; }

    // Keeps a copy (32-byte aligned) under the name; false with a warning when the name already
    // has one (the first stays) or the copy cannot be made.
    bool SaveLinkedData(const std::string& prototype, const void* data, size_t size);
    bool HasLinkedData(const std::string& prototype) const { return m_LinkedData.count(prototype) != 0; }
    // The stored block (its size is not kept: the linked data's header carries it), or null.
    const void* GetLinkedData(const std::string& prototype) const;

    // One link run's bookkeeping: whether the package was pushed, and the prototypes linked.
    bool IsPushedInLinkRun() const { return m_PushedInLinkRun; }
    void MarkPushedInLinkRun() { m_PushedInLinkRun = true; }
    std::set<std::string>& LinkRunPrototypes() { return m_LinkRunPrototypes; }
    void ClearLinkRun() { m_PushedInLinkRun = false, m_LinkRunPrototypes.clear(); }

private:
    std::vector<uint8_t> m_PackageData;
    bool m_PushedInLinkRun = false;
    std::set<std::string> m_LinkRunPrototypes;
    std::map<std::string, void*> m_LinkedData; // owned blocks
};

void AddClassCallbacks_SubstanceArchive();
