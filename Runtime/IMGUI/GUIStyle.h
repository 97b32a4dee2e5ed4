#pragma once
// The immediate-mode GUI's style record and the offsets it is made of, as scripts' GUIStyle and
// RectOffset wrappers hold them and serialized fields store them, with the rules that pick a
// control's state, lay its content out and draw it (GUIStyleDrawing.h). The stored layout is
// fixed here by the Transfer routines.

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/Text/Font.h"

#include <atomic>
#include <cstdint>
#include <string>

// Insets of a rectangle's four edges, in pixels.
struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;

    bool operator==(const RectOffset&) const = default;

    static const char* GetTypeString() { return "RectOffset"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Left);
        TRANSFER(m_Right);
        TRANSFER(m_Top);
        TRANSFER(m_Bottom);
    }
};

// How a control looks in one of its states.
struct GUIStyleState
{
    PPtr<Texture2D> m_Background;
    ColorRGBAf m_TextColor{0, 0, 0, 1};

    static const char* GetTypeString() { return "GUIStyleState"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Background);
        TRANSFER(m_TextColor);
    }
};

// The fields of a style that a measure of content in it reads.
struct GUIStyleMeasuredFields
{
    RectOffset padding;
    float fixedWidth = 0;
    float fixedHeight = 0;
    int32_t fontID = 0;
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    int32_t alignment = 0;
    int32_t imagePosition = 0;
    bool wordWrap = false;
    bool richText = false;

    bool operator==(const GUIStyleMeasuredFields&) const = default;
};

// A number for what a style's measured fields hold: it changes whenever they do, whoever wrote them
// (a binding, a read into the record, native code), because it is checked against a copy of them
// when asked. Numbers are unique across records and never reused, so a record made where a freed
// one was, or assigned from another, never matches what was kept for the old one.
class GUIStyleMeasureStamp
{
public:
    GUIStyleMeasureStamp() : m_Version(Next()) {}
    GUIStyleMeasureStamp(const GUIStyleMeasureStamp&) : m_Version(Next()) {}
    GUIStyleMeasureStamp& operator=(const GUIStyleMeasureStamp&)
    {
        m_Version = Next();
        return *this;
    }

    uint64_t Get(const GUIStyleMeasuredFields& now)
    {
        if (!(now == m_Fields))
        {
            m_Fields = now;
            m_Version = Next();
        }
        return m_Version;
    }

private:
    static uint64_t Next()
    {
        static std::atomic<uint64_t> s_Count{0};
        return ++s_Count;
    }

    GUIStyleMeasuredFields m_Fields;
    uint64_t m_Version;
};

struct GUIStyle
{
    // The states in stored order.
    enum State
    {
        kNormal,
        kHover,
        kActive,
        kFocused,
        kOnNormal,
        kOnHover,
        kOnActive,
        kOnFocused,
        kStateCount
    };

    std::string m_Name;
    GUIStyleState m_States[kStateCount];
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    PPtr<Font> m_Font;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset{0, 0};
    float m_FixedWidth = 0;
    float m_FixedHeight = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    enum ImagePosition
    {
        kImageLeft,
        kImageAbove,
        kImageOnly,
        kTextOnly,
    };

    // Not stored: see GUIStyleMeasureStamp.
    mutable GUIStyleMeasureStamp m_MeasureStamp;

    // A copy of every member (the name shared by value).
    void Assign(const GUIStyle& other) { *this = other; }

    GUIStyleMeasuredFields MeasuredFields() const
    {
        return {m_Padding, m_FixedWidth, m_FixedHeight, m_Font.GetInstanceID(), m_FontSize, m_FontStyle, m_Alignment,
                m_ImagePosition, m_WordWrap, m_RichText};
    }
    // Equal numbers from one record mean equal measures of the same content, as long as the fonts
    // and images stay as they were (GetGUIMeasureGeneration).
    uint64_t GetMeasureVersion() const { return m_MeasureStamp.Get(MeasuredFields()); }

    static const char* GetTypeString() { return "GUIStyle"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const stateNames[kStateCount] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                            "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        TRANSFER(m_Name);
        transfer.Align();
        for (int state = 0; state < kStateCount; ++state)
            transfer.Transfer(m_States[state], stateNames[state]);
        TRANSFER(m_Border);
        TRANSFER(m_Margin);
        TRANSFER(m_Padding);
        TRANSFER(m_Overflow);
        TRANSFER(m_Font);
        TRANSFER(m_FontSize);
        TRANSFER(m_FontStyle);
        TRANSFER(m_Alignment);
        TRANSFER(m_WordWrap);
        TRANSFER(m_RichText);
        transfer.Align();
        TRANSFER(m_TextClipping);
        TRANSFER(m_ImagePosition);
        // Marked for the flow style of the editor's text form, as every two-float vector.
        transfer.Transfer(m_ContentOffset, "m_ContentOffset", 0x200000);
        TRANSFER(m_FixedWidth);
        TRANSFER(m_FixedHeight);
        TRANSFER(m_StretchWidth);
        TRANSFER(m_StretchHeight);
        transfer.Align();
    }
};
