#pragma once
// Advertising in the game's view: OvrinADBanner keeps a banner inside a parent view, laid out by
// a layout code or at a centre the script gives, off-screen until shown, following rotation, and
// pauses the game while the player is inside an ad; OvrinInterstitialAd presents full-screen ads,
// pauses the game while one covers the main view, and reloads or unloads itself after each.
// Loaded and clicked ads reach scripts as platform script events. Main thread only.

#include "Platform/Ads/AdViews.h"

#include <memory>

class PlatformView;

// The platform script events the ads raise, by default the pending platform events that reach
// scripts once per frame; tests install their own (null ones are skipped).
struct AdScriptEventHooks
{
    void (*bannerWasClicked)();
    void (*bannerWasLoaded)();
    void (*interstitialWasLoaded)();
};
AdScriptEventHooks& GetAdScriptEventHooks();

// -1: at the user centre. Otherwise bits 0-1 the vertical and bits 2-3 the horizontal place:
// 0 top or left, 1 bottom or right, 2 centre, 3 user centre.
const int kADBannerUserLayout = -1;

class OvrinADBanner : public ads::BannerViewDelegate
{
public:
    OvrinADBanner(PlatformView* parent, int layout, ads::AdType type = ads::kAdTypeBanner);
    ~OvrinADBanner() override;
    OvrinADBanner(const OvrinADBanner&) = delete;
    OvrinADBanner& operator=(const OvrinADBanner&) = delete;

    void layoutBanner(int layout);
    void positionForUserLayout(float x, float y);
    void showBanner(bool show);
    ads::BannerView* view() const { return _view.get(); }
    bool adVisible() const { return _showingBanner; }

    bool bannerViewActionShouldBegin(ads::BannerView* banner, bool willLeaveApplication) override;
    void bannerViewActionDidFinish(ads::BannerView* banner) override;
    void bannerViewDidLoadAd(ads::BannerView* banner) override;
    void bannerViewDidFailToReceiveAd(ads::BannerView* banner, const std::string& description) override;

private:
    void orient(int orientation);
    void layout();

    std::unique_ptr<ads::BannerView> _view;
    float _userLayoutCenter[2] = {0.0f, 0.0f};
    int _bannerLayout;
    bool _showingBanner = false;
    PlatformView* _parent; // the banner's superview
};

class OvrinInterstitialAd : public ads::InterstitialAdDelegate
{
public:
    OvrinInterstitialAd(const void* presentController, bool autoReload);
    ~OvrinInterstitialAd() override;
    OvrinInterstitialAd(const OvrinInterstitialAd&) = delete;
    OvrinInterstitialAd& operator=(const OvrinInterstitialAd&) = delete;

    void show();
    void unloadAD();
    void reloadAD();
    ads::InterstitialAd* view() const { return _view.get(); }

    bool interstitialAdActionShouldBegin(ads::InterstitialAd* ad, bool willLeaveApplication) override;
    void interstitialAdDidFail(ads::InterstitialAd* ad, const std::string& description) override;
    void interstitialAdDidUnload(ads::InterstitialAd* ad) override;
    void interstitialAdActionDidFinish(ads::InterstitialAd* ad) override;
    void interstitialAdDidLoad(ads::InterstitialAd* ad) override;

private:
    void viewDidDisappear();
    void viewWillAppear();
    void afterAd();

    std::unique_ptr<ads::InterstitialAd> _view;
    const void* _presentController; // not owned
    bool _autoReload;
};

// 0 idle, 1 presenting, 2 covering the main view (shell-wide).
int InterstitialPresentationState();
void ResetInterstitialStateForTests();
