/*
 * Passes keyboard requests from the engine to whatever functions the shell has put in one shared
 * hook table. The object stores the settings of the last Open, so that SetActive can show the
 * keyboard again with them. Text and state are not kept here: they are asked of the shell at each
 * call, through static methods that need no object.
 */
#include "Runtime/IOSPlatform/TouchScreenKeyboard.h"

// Returns the table by reference so that the shell can fill it in place; until then the hooks are
// null.
KeyboardShellHooks& GetKeyboardShellHooks()
{
    static KeyboardShellHooks s_Hooks{};
    return s_Hooks;
}

void TouchScreenKeyboard::Open(const char* text, int type, bool autocorrect, bool multi, bool isSecure, bool isAlert,
                               const char* placeholderText)
{
    keyboardType = type;
    placeholder = placeholderText != nullptr ? placeholderText : "";
    autocorrection = autocorrect;
    multiline = multi;
    secure = isSecure;
    alert = isAlert;
    // The settings are stored even when no hook is installed, so a later SetActive can still use
    // them. The text is passed on without being stored.
    if (GetKeyboardShellHooks().show != nullptr)
        GetKeyboardShellHooks().show(keyboardType, autocorrection, multiline, secure, alert, text, placeholder.c_str());
}

void TouchScreenKeyboard::SetActive(bool active)
{
    if (active)
        Open(nullptr, keyboardType, autocorrection, multiline, secure, alert, placeholder.c_str());
    else
        Hide();
}

void TouchScreenKeyboard::Hide()
{
    if (GetKeyboardShellHooks().hide != nullptr)
        GetKeyboardShellHooks().hide();
}

std::string TouchScreenKeyboard::GetText()
{
    return GetKeyboardShellHooks().getText != nullptr ? GetKeyboardShellHooks().getText() : std::string();
}

void TouchScreenKeyboard::SetText(const char* text)
{
    if (GetKeyboardShellHooks().setText != nullptr)
        GetKeyboardShellHooks().setText(text);
}

bool TouchScreenKeyboard::IsActive()
{
    return GetKeyboardShellHooks().isActive != nullptr && GetKeyboardShellHooks().isActive();
}

bool TouchScreenKeyboard::IsDone()
{
    return GetKeyboardShellHooks().isDone != nullptr && GetKeyboardShellHooks().isDone();
}

bool TouchScreenKeyboard::WasCanceled()
{
    return GetKeyboardShellHooks().wasCanceled != nullptr && GetKeyboardShellHooks().wasCanceled();
}

void TouchScreenKeyboard::SetInputHidden(bool hidden)
{
    if (GetKeyboardShellHooks().setInputHidden != nullptr)
        GetKeyboardShellHooks().setInputHidden(hidden);
}
