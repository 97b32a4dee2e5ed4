#pragma once
// TextAsset: an asset of plain text (raw bytes, not necessarily UTF-8) and the path it was
// imported from; the game's data tables ship as text assets. Script assets derive from it.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

#include <string>

class TextAsset : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(TextAsset, NamedObject, 49)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    const std::string& GetScriptText() const { return m_Script; }
    void SetScriptText(const std::string& text) { m_Script = text; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& path) { m_PathName = path; }

    // Replace the text; true when it was taken (the option is for text that classes parse).
    virtual bool ReplaceScriptText(const std::string& text, int option);
    virtual bool SetScript(const std::string& text) { return ReplaceScriptText(text, 0); }
    // The class a script asset names; for plain text one shared empty string.
    virtual const std::string& GetScriptClassName() const;

private:
    std::string m_PathName;
    std::string m_Script;
};

void RegisterClassCallbacks_TextAsset();
