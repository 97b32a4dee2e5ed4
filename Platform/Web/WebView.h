#pragma once
// A view that shows web pages. This machine has no web engine of its own: a page request fails
// at once with "Web pages cannot be shown on this machine" unless a page loader is installed
// (tests). HTML text is shown as given.

#include <functional>
#include <memory>
#include <string>

class PlatformWebView;

class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidStartLoad(PlatformWebView*) {}
    virtual void webViewDidFinishLoad(PlatformWebView*) {}
    virtual void webViewDidFailLoadWithError(PlatformWebView* view, const std::string& description) = 0;
};

// Loads one page for a view; calls back on the main thread with success or an error description.
using WebPageLoader = std::function<void(const std::string& url, std::function<void(bool ok, const std::string& error)> done)>;
void SetWebPageLoader(WebPageLoader loader);

struct ViewFrame
{
    float x, y, width, height;
};

class PlatformWebView
{
public:
    explicit PlatformWebView(ViewFrame frame) : frame(frame) {}
    void loadRequest(const std::string& url);
    void loadHTMLString(const std::string& html);

    ViewFrame frame;
    bool whiteBackground = true;
    bool scalesPageToFit = false;
    bool inWindow = false;
    WebViewDelegate* delegate = nullptr; // not owned
    std::string loadingURL;              // the last requested page
    std::string shownHTML;               // the last HTML text shown

private:
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};
