/*
 * Keeps the process's current text backend and implements the one fed by SDL events. Begin stores
 * the listener and starts editing; HandleEvent then changes the text and reports it whole, until
 * End clears the listener. Return and escape only notify: editing goes on until End is called.
 */
#include "Platform/Input/TextInput.h"

#include <SDL2/SDL.h>

namespace
{
// Not owned: replacing it deletes nothing.
TextInputBackend* s_Backend = nullptr;

// Drops the last UTF-8 character.
void RemoveLastCharacter(std::string& text)
{
    while (!text.empty())
    {
        const unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        // UTF-8 continuation bytes look like 10xxxxxx, so popping goes on until a lead or ASCII
        // byte is gone: C3 A9 loses A9, then C3.
        if ((last & 0xC0) != 0x80)
            return;
    }
}
}

void SetTextInputBackend(TextInputBackend* backend)
{
    s_Backend = backend;
}

TextInputBackend* GetTextInputBackend()
{
    return s_Backend;
}

void TextInputBackend::Begin(const TextInputRequest& request, TextInputListener* listener)
{
    m_Listener = listener;
    StartEditing(request);
}

void TextInputBackend::End()
{
    TextInputListener* listener = Listener();
    if (listener == nullptr)
        return;
    // Cleared before the calls below, so a nested End finds no listener and returns.
    m_Listener = nullptr;
    StopEditing();
    listener->TextInputKeyboardWillHide();
}

void SDLTextInput::StartEditing(const TextInputRequest& request)
{
    m_Text = request.text;
    m_Multiline = request.multiline;
    SDL_StartTextInput();
}

void SDLTextInput::StopEditing()
{
    SDL_StopTextInput();
}

bool SDLTextInput::HandleEvent(const void* sdlEvent)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    TextInputListener* listener = Listener();
    if (listener == nullptr)
        return false;
    if (event.type == SDL_TEXTINPUT)
    {
        m_Text += event.text.text;
        listener->TextInputChanged(m_Text);
        return true;
    }
    if (event.type != SDL_KEYDOWN)
        return false;
    switch (event.key.keysym.sym)
    {
    case SDLK_BACKSPACE:
        RemoveLastCharacter(m_Text);
        listener->TextInputChanged(m_Text);
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        // Only shift with return adds a line; plain return ends the entry even in a multi-line
        // request.
        if (m_Multiline && (event.key.keysym.mod & KMOD_SHIFT) != 0)
        {
            m_Text += '\n';
            listener->TextInputChanged(m_Text);
        }
        else
            listener->TextInputReturned();
        return true;
    case SDLK_ESCAPE:
        listener->TextInputCanceled();
        return true;
    default:
        return false;
    }
}
