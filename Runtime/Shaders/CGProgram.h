#pragma once
// CGProgram: shader program source kept as text; the player loads and keeps it, nothing reads it.

#include "Runtime/AssetFiles/Assets/TextAsset.h"

#include <string>

class CGProgram : public TextAsset
{
    OVRIN_DECLARE_OBJECT_CLASS(CGProgram, TextAsset, 109)
public:
    using Super::Super;

    // Empty: the program's name is not stored.
    const std::string& GetScriptClassName() const override { return m_ProgramName; }

private:
    // Neither is serialized: the asset is stored as a plain text asset.
    [[maybe_unused]] std::string m_Source;
    std::string m_ProgramName;
};

void RegisterClassCallbacks_CGProgram();
