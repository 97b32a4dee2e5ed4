#pragma once
// Handing a URL to the application registered for it. On this machine that is `xdg-open`, run
// without a shell, where a desktop session is there to show it; tests install an opener of their
// own. Only texts that begin with a scheme ("letters:") are handed on: anything else could be
// read as an option or a file.

#include <functional>
#include <string>

using URLOpener = std::function<bool(const std::string& url)>;

// False when the text is not a URL or nothing could open it.
bool OpenPlatformURL(const std::string& url);
// Null restores the machine's own.
void SetURLOpener(URLOpener opener);
// "scheme:" followed by anything, the scheme a letter then letters, digits, '+', '-' or '.'.
bool HasURLScheme(const std::string& text);
