#pragma once
// The engine's TouchScreenKeyboard: keeps the settings scripts asked for and forwards to the shell's
// keyboard through hooks the shell installs (null hooks do nothing and read as inactive). Main
// thread only.

#include <string>

struct KeyboardShellHooks
{
    void (*show)(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                 const char* placeholder);
    void (*hide)();
    void (*setText)(const char* text);
    std::string (*getText)();
    bool (*isActive)();
    bool (*isDone)();
    bool (*wasCanceled)();
    void (*setInputHidden)(bool hidden);
};
KeyboardShellHooks& GetKeyboardShellHooks();

struct TouchScreenKeyboard
{
    int keyboardType = 0;
    std::string placeholder;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;

    void Open(const char* text, int type, bool autocorrect, bool multi, bool isSecure, bool isAlert,
              const char* placeholderText);
    // Active again shows an empty field with the stored settings; inactive hides.
    void SetActive(bool active);
    static void Hide();
    static std::string GetText();
    static void SetText(const char* text);
    static bool IsActive();
    static bool IsDone();
    static bool WasCanceled();
    static void SetInputHidden(bool hidden);
};
