/*
 * Passes the asset's text and import path through whichever transfer object is given, after the
 * base class's fields, and supplies the plain-text behaviour that derived classes can override.
 */
#include "Runtime/AssetFiles/Assets/TextAsset.h"

#include "Runtime/ObjectModel/Serialize/AlignedString.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(TextAsset)

template <class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The text goes before the path, the reverse of their declaration order.
    TransferAlignedString(transfer, m_Script, "m_Script", kMetaHidden);
    TransferAlignedString(transfer, m_PathName, "m_PathName", kMetaHidden);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(TextAsset)

bool TextAsset::ReplaceScriptText(const std::string& text, int)
{
    m_Script = text;
    return true;
}

const std::string& TextAsset::GetScriptClassName() const
{
    // Static because the caller gets a reference that must outlive this call.
    static const std::string s_Empty;
    return s_Empty;
}

void RegisterClassCallbacks_TextAsset()
{
    RegisterClassCallbacks(TextAsset::kClassID, &TextAsset::RegisterClass, nullptr, nullptr, nullptr);
}
