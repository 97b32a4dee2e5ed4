#pragma once
// A movie played full screen over the game with the platform's movie player screen: the game is
// paused while it plays, the controls and scaling are the caller's, and a touch anywhere may
// cancel it. One movie at a time; the application stops it when it resigns active. Main thread.

#include "Platform/Video/MovieScreen.h"
#include "Runtime/ObjectModel/Math/Color.h"

#include <memory>
#include <string>

class MoviePlayerContext;

// The transparent full-window view that stops the movie when a touch ends on it.
class CancelMovieView
{
public:
    void touchesEnded();
    float width = 0.0f;
    float height = 0.0f;
    bool inWindow = false;
    MoviePlayerContext* moviePlayerContext = nullptr; // not owned
};

// The movie screen's controller: rotates like the game and keeps pinch zooming off.
class OvrinVideoViewController
{
public:
    explicit OvrinVideoViewController(std::unique_ptr<MovieScreen> player) : m_Player(std::move(player)) {}
    // Once per process: the shell's autorotation answers.
    static void Initialize();
    static bool HasAutorotationMethods();
    MovieScreen* moviePlayer() const { return m_Player.get(); }
    void willRotateToInterfaceOrientation(int orientation);
    void didRotateFromInterfaceOrientation();
    void touchesBegan();
    // The game resumes (and the preferences are saved) once the screen has gone.
    static void viewDidDisappear();

private:
    std::unique_ptr<MovieScreen> m_Player;
};

class MoviePlayerContext
{
public:
    static bool isPlaying();
    static MoviePlayerContext* currentPlayingContext();

    // Pauses the game and shows the movie on the next run-loop turn.
    MoviePlayerContext(const std::string& url, ColorRGBAf backgroundColor, int movieControlMode, int scalingMode, bool cancelOnTouch);
    ~MoviePlayerContext();
    MoviePlayerContext(const MoviePlayerContext&) = delete;
    MoviePlayerContext& operator=(const MoviePlayerContext&) = delete;

    void stop() { finish(); }
    void finish();
    void moviePlayBackDidFinish();

    MovieScreen* moviePlayer() const { return m_moviePlayer; }
    OvrinVideoViewController* movieController() const { return m_movieController.get(); }
    CancelMovieView* auxView() const { return m_auxView.get(); }

private:
    void actuallyStartTheMovie(const std::string& url);

    MovieScreen* m_moviePlayer = nullptr; // the controller's
    std::unique_ptr<OvrinVideoViewController> m_movieController;
    std::unique_ptr<CancelMovieView> m_auxView;
    int m_movieControlMode;
    ColorRGBAf m_backgroundColor;
    int m_scalingMode;
    bool m_cancelOnTouch;
    std::shared_ptr<bool> m_Alive;
};

// Stops the movie in progress, if any.
void StopCurrentMovie();
