/*
 * Hands each request for a movie screen to the one maker installed for the process.
 */
#include "Platform/Video/MovieScreen.h"

const char* const kMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const kMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";

namespace
{
MovieScreenMaker s_Maker;
}

std::unique_ptr<MovieScreen> MakeMovieScreen(const std::string& url)
{
    // Calling an empty std::function throws, so it is tested first.
    return s_Maker ? s_Maker(url) : nullptr;
}

void SetMovieScreenMaker(MovieScreenMaker maker)
{
    s_Maker = std::move(maker);
}
