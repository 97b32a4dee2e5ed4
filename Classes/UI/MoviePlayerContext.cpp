/*
 * Plays a movie over the paused game and hands the screen back afterwards. A context pauses the
 * player at once and builds the movie screen on a later run-loop turn; a finish notification, a
 * touch, StopCurrentMovie or the destructor then lead to finish(), which takes the screen down and
 * has the game resumed. The file-level flags tell the rest of the shell whether a movie is on and
 * which context holds it.
 */
#include "Classes/UI/MoviePlayerContext.h"

#include "Classes/OvrinAppController.h"
#include "Classes/ShellEngine.h"
#include "Classes/UI/Orientation.h"
#include "Classes/UI/OvrinView.h"
#include "Classes/UI/StatusBar.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Application/Screen.h"
#include "Platform/Video/MediaPlayer.h"

namespace
{
bool s_Playing = false;
MoviePlayerContext* s_Current = nullptr;
// Set by the first Initialize and not cleared here, so it stays true after the movie has gone.
bool s_AutorotationAdded = false;
}

void CancelMovieView::touchesEnded()
{
    // Must come before stop(): finish() resets m_auxView, which destroys this very view, so no
    // member may be touched after the call.
    inWindow = false;
    if (moviePlayerContext != nullptr)
        moviePlayerContext->stop();
}

void OvrinVideoViewController::Initialize()
{
    s_AutorotationAdded = true;
}

bool OvrinVideoViewController::HasAutorotationMethods()
{
    return s_AutorotationAdded;
}

void OvrinVideoViewController::willRotateToInterfaceOrientation(int orientation)
{
    if (OvrinView* view = OvrinGetMainView())
        view->willRotateTo(orientation);
}

void OvrinVideoViewController::didRotateFromInterfaceOrientation()
{
    OvrinAppController* controller = OvrinAppController::Instance();
    // The layout comes before didRotate: an OvrinView marks its surface for rebuilding in
    // layoutSubviews, and didRotate acts on that mark.
    if (controller != nullptr && controller->rootView() != nullptr)
        controller->rootView()->layoutSubviews();
    if (OvrinView* view = OvrinGetMainView())
        view->didRotate();
}

void OvrinVideoViewController::touchesBegan()
{
    // Pinch zooming of the movie is switched off.
    for (GestureRecognizer& recognizer : m_Player->gestureRecognizers)
        if (recognizer.enabled && recognizer.isPinch)
            recognizer.enabled = false;
}

void OvrinVideoViewController::viewDidDisappear()
{
    GetShellEngine().PausePlayer(false);
}

bool MoviePlayerContext::isPlaying()
{
    return s_Playing;
}

MoviePlayerContext* MoviePlayerContext::currentPlayingContext()
{
    return s_Current;
}

MoviePlayerContext::MoviePlayerContext(const std::string& url, ColorRGBAf backgroundColor, int movieControlMode, int scalingMode,
                                       bool cancelOnTouch)
    : m_movieControlMode(movieControlMode), m_backgroundColor(backgroundColor), m_scalingMode(scalingMode), m_cancelOnTouch(cancelOnTouch),
      m_Alive(std::make_shared<bool>(true))
{
    // Set before any screen exists, so isPlaying() answers true during the turn in between, and
    // finish() can tell that a paused game still has to be resumed.
    s_Playing = true;
    s_Current = this;
    GetShellEngine().PausePlayer(true);
    // The queued call holds a bare this. The weak pointer expires when the destructor drops
    // m_Alive, so a context deleted before its turn comes is not touched.
    std::weak_ptr<bool> alive = m_Alive;
    RunLoopPerformLater([this, alive, url] {
        if (!alive.expired())
            actuallyStartTheMovie(url);
    });
}

MoviePlayerContext::~MoviePlayerContext()
{
    m_Alive.reset();
    if (m_movieController != nullptr)
        finish();
    if (s_Current == this)
        s_Current = nullptr;
}

void MoviePlayerContext::actuallyStartTheMovie(const std::string& url)
{
    OvrinVideoViewController::Initialize();
    std::unique_ptr<MovieScreen> screen = MakeMovieScreen(url);
    if (screen == nullptr)
        return; // stays started: the game stays paused until stop
    // The controller owns the screen; m_moviePlayer merely points into it and has to be cleared
    // before the controller goes.
    m_movieController = std::make_unique<OvrinVideoViewController>(std::move(screen));
    m_moviePlayer = m_movieController->moviePlayer();
    m_moviePlayer->SetBackgroundColor(m_backgroundColor.r, m_backgroundColor.g, m_backgroundColor.b, m_backgroundColor.a);
    m_moviePlayer->SetControlStyle(m_movieControlMode);
    m_moviePlayer->SetScalingMode(m_scalingMode);
    MovieScreen* player = m_moviePlayer;
    // Notifications about another player are ignored by comparing the object. The first match runs
    // finish(), which removes the observers, so the second of the two notifications does not end
    // the movie again.
    auto ended = [this, player](const Notification& notification) {
        if (notification.object == player)
            moviePlayBackDidFinish();
    };
    NotificationCenter::Default().AddObserver(this, kMoviePlayerPlaybackDidFinishNotification, ended);
    NotificationCenter::Default().AddObserver(this, kMoviePlayerDidExitFullscreenNotification, ended);
    // A route change (headphones out) pauses the movie: play on.
    NotificationCenter::Default().AddObserver(this, kAudioSessionRouteChangeNotification, [this](const Notification&) {
        if (m_moviePlayer != nullptr)
            m_moviePlayer->Play();
    });
    m_moviePlayer->Present(true);
    if (m_cancelOnTouch)
    {
        m_auxView = std::make_unique<CancelMovieView>();
        if (PlatformScreen* screen = GetMainPlatformScreen())
        {
            m_auxView->width = screen->width;
            m_auxView->height = screen->height;
        }
        m_auxView->inWindow = true;
        m_auxView->moviePlayerContext = this;
    }
}

void MoviePlayerContext::moviePlayBackDidFinish()
{
    finish();
    SetStatusBarHidden(InfoStatusBarHidden());
}

// May be called repeatedly: after the first call the view, player and controller are null and
// s_Playing is false, so a second call neither dismisses nor resumes anything.
void MoviePlayerContext::finish()
{
    // Another context may have taken the place since; its entry is left alone.
    if (s_Current == this)
        s_Current = nullptr;
    if (m_auxView != nullptr)
    {
        m_auxView->inWindow = false;
        // The view's pointer back to this context is not owning, so it is cut before the view is
        // released.
        m_auxView->moviePlayerContext = nullptr;
        m_auxView.reset();
    }
    if (m_moviePlayer != nullptr)
    {
        m_moviePlayer->Pause();
        m_moviePlayer->Stop();
        NotificationCenter::Default().RemoveObserver(this);
    }
    if (m_movieController == nullptr && s_Playing)
    {
        // No screen was ever shown, so none will disappear to resume the game: resume it here.
        GetShellEngine().PausePlayer(false);
    }
    else if (m_movieController != nullptr)
    {
        m_moviePlayer->Dismiss(true);
        // The platform tells the screen's controller that its view has gone once the dismissal
        // is over, on a later turn.
        RunLoopPerformLater([] { OvrinVideoViewController::viewDidDisappear(); });
        m_moviePlayer = nullptr;
        // The controller is gone before the queued call runs, which works because viewDidDisappear
        // is static and the lambda captures nothing.
        m_movieController.reset();
    }
    s_Playing = false;
}

void StopCurrentMovie()
{
    if (MoviePlayerContext* context = MoviePlayerContext::currentPlayingContext())
        context->stop();
}
