#pragma once
// The platform's full-screen movie player screen. This machine has none: MakeMovieScreen answers
// null unless a maker is installed (tests). The screen posts its notifications with itself as
// object, on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

extern const char* const kMoviePlayerPlaybackDidFinishNotification;
extern const char* const kMoviePlayerDidExitFullscreenNotification;

struct GestureRecognizer
{
    bool isPinch;
    bool enabled;
};

class MovieScreen
{
public:
    virtual ~MovieScreen() = default;
    virtual void SetBackgroundColor(float r, float g, float b, float a) = 0;
    virtual void SetControlStyle(int style) = 0;
    virtual void SetScalingMode(int mode) = 0;
    virtual void Present(bool animated) = 0;
    virtual void Dismiss(bool animated) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // The recognizers attached to the touches on the screen.
    std::vector<GestureRecognizer> gestureRecognizers;
};

using MovieScreenMaker = std::function<std::unique_ptr<MovieScreen>(const std::string& url)>;
std::unique_ptr<MovieScreen> MakeMovieScreen(const std::string& url);
void SetMovieScreenMaker(MovieScreenMaker maker);
