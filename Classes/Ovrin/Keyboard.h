#pragma once
// The on-screen keyboard: one KeyboardDelegate that shows a one-line or multi-line input field
// above the keyboard through the text-input backend, follows the keyboard's frame and reports the
// text, the done and cancelled states and the area keyboard and field cover. Main thread only.

#include "Platform/Input/TextInput.h"

#include <string>

struct KeyboardArea
{
    float x = 0, y = 0, width = 0, height = 0;
};

class KeyboardDelegate : public TextInputListener
{
public:
    // Creates the one delegate; a second one is a programming error.
    static void Initialize();
    static KeyboardDelegate* Instance();
    static KeyboardDelegate* Peek();
    static void Destroy();
    static void StartReorientation();
    static void FinishReorientation();

    void show(const TextInputRequest& request, bool multiline);
    void hide();
    void setText(const std::string& text);
    std::string getText() const;
    KeyboardArea queryArea() const;
    void updateInputHidden();

    bool active() const { return m_Active; }
    bool done() const { return m_Done; }
    bool canceled() const { return m_Canceled; }
    bool inputHidden() const { return m_InputHidden; }
    bool editViewHidden() const { return m_EditViewHidden; }
    bool returnKeyIsDone() const { return m_InputHidden; }

    // The text-input backend's reports.
    void TextInputChanged(const std::string& text) override { m_Text = text; }
    void TextInputReturned() override { hide(); }
    void TextInputCanceled() override;
    void TextInputKeyboardFrameChanged(float x, float y, float width, float height) override;
    void TextInputKeyboardWillHide() override { systemHideKeyboard(); }

private:
    KeyboardDelegate() = default;
    void showUI();
    void hideUI();
    void shouldHideInput(bool requested);
    void positionInput(float x, float y, float width, float height);
    void systemHideKeyboard();

    TextInputRequest m_Request;
    std::string m_InitialText;
    std::string m_Text;
    KeyboardArea m_Area;
    KeyboardArea m_EditFrame;
    int m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_EditViewHidden = true;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
};

// The shell's C interface for the engine.
void OvrinKeyboardShow(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                       const char* placeholder);
void OvrinKeyboardHide();
void OvrinKeyboardSetText(const char* text);
std::string OvrinKeyboardGetText();
bool OvrinKeyboardIsActive();
bool OvrinKeyboardIsDone();
bool OvrinKeyboardWasCanceled();
void OvrinKeyboardSetInputHidden(bool hidden);
KeyboardArea OvrinKeyboardGetArea();
// Joins the engine's keyboard to this interface.
void InstallKeyboardHooks();
