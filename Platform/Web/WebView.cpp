/*
 * Passes page requests to the installed loader, or fails them at once without one, and tells the
 * view's delegate how they went.
 */
#include "Platform/Web/WebView.h"

namespace
{
WebPageLoader s_Loader;
}

void SetWebPageLoader(WebPageLoader loader)
{
    s_Loader = std::move(loader);
}

void PlatformWebView::loadRequest(const std::string& url)
{
    loadingURL = url;
    if (delegate != nullptr)
        delegate->webViewDidStartLoad(this);
    // The loader may call back after the view is gone. The weak reference expires with m_Alive, so
    // done returns before it reads a member.
    std::weak_ptr<bool> alive = m_Alive;
    auto done = [this, alive](bool ok, const std::string& error) {
        if (alive.expired() || delegate == nullptr)
            return;
        if (ok)
            delegate->webViewDidFinishLoad(this);
        else
            delegate->webViewDidFailLoadWithError(this, error);
    };
    if (s_Loader)
        s_Loader(url, done);
    else
        done(false, "Web pages cannot be shown on this machine");
}

void PlatformWebView::loadHTMLString(const std::string& html)
{
    shownHTML = html;
}
