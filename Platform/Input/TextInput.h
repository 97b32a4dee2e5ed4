#pragma once
// Text entry as the on-screen keyboard needs it: a backend edits one text for a request and tells
// its listener what the user did (typed, returned, cancelled) and where the keyboard is. In a
// window SDL2's text input is the backend; tests install a fake they drive.

#include <string>

struct TextInputRequest
{
    std::string text;
    std::string placeholder;
    int keyboardType = 0;
    int autocorrection = 0;
    int appearance = 0;
    bool multiline = false;
    bool secure = false;
};

class TextInputListener
{
public:
    virtual ~TextInputListener() = default;
    virtual void TextInputChanged(const std::string& text) = 0;
    virtual void TextInputReturned() = 0;
    virtual void TextInputCanceled() = 0;
    // The keyboard's rectangle in the main view's points.
    virtual void TextInputKeyboardFrameChanged(float x, float y, float width, float height) = 0;
    virtual void TextInputKeyboardWillHide() = 0;
};

// A platform keyboard reports that it goes away once its field stops editing; these backends have
// no keyboard of their own to say so, so End reports it to the listener for every backend.
class TextInputBackend
{
public:
    virtual ~TextInputBackend() = default;
    void Begin(const TextInputRequest& request, TextInputListener* listener);
    // Stops editing; the listener then hears TextInputKeyboardWillHide (last: it may destroy the
    // backend). Nothing happens when nothing is being edited.
    void End();
    bool IsEditing() const { return m_Listener != nullptr; }
    virtual void SetText(const std::string& text) = 0;

protected:
    TextInputListener* Listener() const { return m_Listener; }

private:
    virtual void StartEditing(const TextInputRequest& request) = 0;
    virtual void StopEditing() = 0;

    TextInputListener* m_Listener = nullptr;
};

// Null: no text entry (requests are accepted and nothing is typed).
void SetTextInputBackend(TextInputBackend* backend);
TextInputBackend* GetTextInputBackend();

// SDL2's text input for the window: typing appends, backspace removes the last character, return
// ends the entry (a new line in a multi-line request), escape cancels. Feed it the window's events.
class SDLTextInput : public TextInputBackend
{
public:
    void SetText(const std::string& text) override { m_Text = text; }
    // An SDL_Event; true when it was text input this backend used.
    bool HandleEvent(const void* sdlEvent);

private:
    void StartEditing(const TextInputRequest& request) override;
    void StopEditing() override;

    std::string m_Text;
    bool m_Multiline = false;
};
