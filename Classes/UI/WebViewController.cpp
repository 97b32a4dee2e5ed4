/*
 * Creates the web view and its button once, off the window, then shows and hides them by flipping
 * inWindow, so load can follow action again on the same views. The button's touch handler leads to
 * action, and a failed load comes back through the delegate, which puts an error page into the
 * same view.
 */
#include "Classes/UI/WebViewController.h"

#include "Classes/ShellEngine.h"
#include "Classes/UI/StatusBar.h"
#include "Platform/Web/URLOpener.h"


void OpenURL(const char* url)
{
    OpenPlatformURL(url != nullptr ? url : "");
}

WebViewController::WebViewController()
{
    m_webView = std::make_unique<PlatformWebView>(ViewFrame{0.0f, 16.0f, 320.0f, 432.0f});
    m_webView->whiteBackground = true;
    m_webView->scalesPageToFit = true;
    m_webView->delegate = this;
    m_closeButton = std::make_unique<PlatformButton>(PlatformButton{ViewFrame{0.0f, 448.0f, 320.0f, 32.0f}, 1, "Close", true, false, nullptr});
    m_closeButton->touchUpInside = [this] { action(); };
}

WebViewController::~WebViewController()
{
    m_webView->inWindow = false;
    // The delegate is this object, so it is cleared before the object goes; otherwise the view
    // would hold a dangling pointer.
    m_webView->delegate = nullptr;
    m_closeButton->inWindow = false;
}

void WebViewController::load(const char* url)
{
    m_webView->inWindow = true;
    m_closeButton->inWindow = true;
    SetStatusBarHidden(false);
    m_webView->loadRequest(url != nullptr ? url : "");
}

void WebViewController::action()
{
    m_webView->inWindow = false;
    m_closeButton->inWindow = false;
    SetStatusBarHidden(true);
    GetShellEngine().PausePlayer(false);
}

namespace
{
// The description is the platform's text and may come from the page's server: shown as text.
std::string EscapeHTML(const std::string& text)
{
    std::string escaped;
    // Each source character is replaced once in a single pass, so the ampersand of an entity just
    // written is not escaped again.
    for (char c : text)
        switch (c)
        {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '&': escaped += "&amp;"; break;
        case '\'': escaped += "&#39;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    return escaped;
}
}

void WebViewController::webViewDidFailLoadWithError(PlatformWebView* view, const std::string& description)
{
    view->loadHTMLString("<html><center><font size=+5 color='red'>An error occurred:<br>" + EscapeHTML(description) +
                         "</font></center></html>");
}
