#pragma once
// NamedObject: the base of every asset (meshes, textures, materials, shaders, clips, fonts, bundles);
// it adds the serialized name.

#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/BaseClasses/EditorExtension.h"
#include "Runtime/ObjectModel/Utilities/ConstantString.h"

class NamedObject : public EditorExtension
{
    OVRIN_DECLARE_OBJECT_CLASS(NamedObject, EditorExtension, 130)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    NamedObject(MemoryLabel label, ObjectCreationMode mode);
    ~NamedObject() override = default;

    const char* GetName() const override { return m_Name.c_str(); }
    // The same text keeps the current string and allocates nothing.
    void SetName(const char* name) override;

private:
    ConstantString m_Name;
};

void RegisterClassCallbacks_NamedObject();
