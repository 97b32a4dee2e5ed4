#pragma once
// A web page inside the application: a web view over most of a 320 by 480 point screen with a
// "Close" button below it. Showing it does not pause the game; closing it resumes the game. And
// OpenURL, which hands a URL to the application registered for it. Main thread only.

#include "Platform/Web/WebView.h"

#include <functional>
#include <memory>
#include <string>

// Hands the text to the system (Application.OpenURL of scripts); the result is not used.
void OpenURL(const char* url);

struct PlatformButton
{
    ViewFrame frame;
    int buttonType;     // 1: rounded rectangle
    std::string title;  // in the normal state
    bool clearBackground;
    bool inWindow;
    std::function<void()> touchUpInside; // control event 64
};

class WebViewController : public WebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;
    // The two views onto the key window, the status bar shown, the page requested.
    void load(const char* url);
    // The close button: both views gone, the status bar hidden, the game resumed.
    void action();

    void webViewDidFailLoadWithError(PlatformWebView* view, const std::string& description) override;

    PlatformWebView* webView() const { return m_webView.get(); }
    PlatformButton* closeButton() const { return m_closeButton.get(); }

private:
    std::unique_ptr<PlatformWebView> m_webView;
    std::unique_ptr<PlatformButton> m_closeButton;
};
