#pragma once
// The platform's advertising views: a banner view (standard banner or medium rectangle) and a
// full-screen interstitial. This machine has no ad network: the views exist as geometry and
// never receive an ad unless an ad service drives their delegates (tests).

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace ads
{
struct Size
{
    float width;
    float height;
};

enum AdType
{
    kAdTypeBanner = 0,
    kAdTypeMediumRectangle = 1,
};

extern const char* const kContentSizeIdentifierPortrait;
extern const char* const kContentSizeIdentifierLandscape;

class BannerView;

class BannerViewDelegate
{
public:
    virtual ~BannerViewDelegate() = default;
    virtual bool bannerViewActionShouldBegin(BannerView* banner, bool willLeaveApplication) = 0;
    virtual void bannerViewActionDidFinish(BannerView* banner) = 0;
    virtual void bannerViewDidLoadAd(BannerView* banner) = 0;
    virtual void bannerViewDidFailToReceiveAd(BannerView* banner, const std::string& description) = 0;
};

class BannerView
{
public:
    explicit BannerView(AdType type);
    // The size that fits the bounds, for views that answer it (medium rectangles).
    std::optional<Size> SizeThatFits(Size bounds) const;
    Size SizeOfContentSizeIdentifier(const std::string& identifier) const;

    AdType adType;
    float contentScaleFactor = 1.0f;
    int autoresizingMask = 0;
    bool hidden = false;
    float centerX = 0.0f, centerY = 0.0f;
    Size bounds{0.0f, 0.0f};
    std::set<std::string> requiredContentSizeIdentifiers;
    std::string currentContentSizeIdentifier;
    BannerViewDelegate* delegate = nullptr; // not owned
    bool inSuperview = false;
    // The sizes the platform gives each content size identifier, and the medium rectangle's.
    std::map<std::string, Size> contentSizes;
    Size mediumRectangleSize{300.0f, 250.0f};
};

class InterstitialAd;

class InterstitialAdDelegate
{
public:
    virtual ~InterstitialAdDelegate() = default;
    virtual bool interstitialAdActionShouldBegin(InterstitialAd* ad, bool willLeaveApplication) = 0;
    virtual void interstitialAdDidFail(InterstitialAd* ad, const std::string& description) = 0;
    virtual void interstitialAdDidUnload(InterstitialAd* ad) = 0;
    virtual void interstitialAdActionDidFinish(InterstitialAd* ad) = 0;
    virtual void interstitialAdDidLoad(InterstitialAd* ad) = 0;
};

class InterstitialAd
{
public:
    InterstitialAd();
    ~InterstitialAd();
    // Presents from the controller (any value naming it); false when no ad is loaded.
    bool PresentFromViewController(const void* controller);
    InterstitialAdDelegate* delegate = nullptr; // not owned
    bool loaded = false;
    const void* presentedFrom = nullptr;
};

// Every interstitial alive, newest last (tests drive them).
InterstitialAd* NewestInterstitialAd();
int LiveInterstitialAdCount();
}
