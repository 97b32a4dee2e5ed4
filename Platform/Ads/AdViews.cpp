/*
 * Keeps a table from size identifier to banner size, and a list of live interstitials that the
 * constructor joins and the destructor leaves. Nothing here loads an ad: presenting succeeds only
 * once other code has set the loaded flag.
 */
#include "Platform/Ads/AdViews.h"

#include <algorithm>
#include <vector>

namespace ads
{
const char* const kContentSizeIdentifierPortrait = "ADBannerContentSizeIdentifierPortrait";
const char* const kContentSizeIdentifierLandscape = "ADBannerContentSizeIdentifierLandscape";

namespace
{
// Pointers not owned here, in order of construction.
std::vector<InterstitialAd*> s_Interstitials;
}

BannerView::BannerView(AdType type) : adType(type)
{
    contentSizes[kContentSizeIdentifierPortrait] = Size{320.0f, 50.0f};
    contentSizes[kContentSizeIdentifierLandscape] = Size{480.0f, 32.0f};
    currentContentSizeIdentifier = kContentSizeIdentifierPortrait;
}

std::optional<Size> BannerView::SizeThatFits(Size) const
{
    if (adType == kAdTypeMediumRectangle)
        return mediumRectangleSize;
    return std::nullopt;
}

Size BannerView::SizeOfContentSizeIdentifier(const std::string& identifier) const
{
    auto found = contentSizes.find(identifier);
    // An identifier not in the table gives 0 by 0; find, unlike operator[], adds no entry.
    return found != contentSizes.end() ? found->second : Size{0.0f, 0.0f};
}

InterstitialAd::InterstitialAd()
{
    s_Interstitials.push_back(this);
}

InterstitialAd::~InterstitialAd()
{
    // The others keep their order: with A, B and C alive, destroying C makes B the newest again.
    s_Interstitials.erase(std::remove(s_Interstitials.begin(), s_Interstitials.end(), this), s_Interstitials.end());
}

bool InterstitialAd::PresentFromViewController(const void* controller)
{
    if (!loaded)
        return false;
    presentedFrom = controller;
    return true;
}

InterstitialAd* NewestInterstitialAd()
{
    return s_Interstitials.empty() ? nullptr : s_Interstitials.back();
}

int LiveInterstitialAdCount()
{
    return static_cast<int>(s_Interstitials.size());
}
}
