/*
 * Connects rendering plug-ins to two separate sources of events. Life-cycle events come from the
 * notification center: mainDisplayInited subscribes a delegate, and the destructor of
 * LifeCycleListener ends the subscription. Rendering hooks are called directly, and the array
 * delegate passes each one on to its elements in list order. An element hears life-cycle events
 * through its own subscription, made when the array forwards mainDisplayInited to it.
 */
#include "Classes/PluginBase/RenderPluginDelegate.h"

#include "Platform/Application/Application.h"
#include "Platform/Application/NotificationCenter.h"

// The observers hold a raw pointer to the listener, so they must be gone before its memory is.
LifeCycleListener::~LifeCycleListener()
{
    NotificationCenter::Default().RemoveObserver(this);
}

void SubscribeToApplicationNotifications(LifeCycleListener* listener)
{
    struct Subscription
    {
        const char* name;
        void (LifeCycleListener::*method)();
    };
    // Pairs each notification with the virtual method it calls. A new life-cycle event needs a row
    // here besides its method.
    const Subscription subscriptions[] = {
        {kApplicationDidFinishLaunchingNotification, &LifeCycleListener::didFinishLaunching},
        {kApplicationDidBecomeActiveNotification, &LifeCycleListener::didBecomeActive},
        {kApplicationWillResignActiveNotification, &LifeCycleListener::willResignActive},
        {kApplicationDidEnterBackgroundNotification, &LifeCycleListener::didEnterBackground},
        {kApplicationWillEnterForegroundNotification, &LifeCycleListener::willEnterForeground},
        {kApplicationWillTerminateNotification, &LifeCycleListener::willTerminate},
    };
    NotificationCenter& center = NotificationCenter::Default();
    for (const Subscription& subscription : subscriptions)
    {
        // Removing first makes a repeated subscription harmless: a second mainDisplayInited
        // replaces the observer, and each event still arrives once.
        center.RemoveObserver(listener, subscription.name);
        // The method pointer is captured by value because the table is local to this function. The
        // call through it is virtual, so a plug-in's override runs.
        center.AddObserver(listener, subscription.name, [listener, method = subscription.method](const Notification&) { (listener->*method)(); });
    }
}

void RenderPluginDelegate::mainDisplayInited(OvrinDisplaySurfaceBase* surface)
{
    mainDisplaySurface = surface;
    SubscribeToApplicationNotifications(this);
}

template <class Call>
void RenderPluginArrayDelegate::callSelectorOnArray(Call call)
{
    // A hook may change the list: walk a copy.
    const std::vector<RenderPluginDelegate*> elements = delegateArray;
    // The copy holds pointers, not delegates: one that a hook takes off the list still gets this
    // call and has to stay alive until the walk ends. Null entries are skipped.
    for (RenderPluginDelegate* element : elements)
        if (element != nullptr)
            call(*element);
}

void RenderPluginArrayDelegate::mainDisplayInited(OvrinDisplaySurfaceBase* surface)
{
    // The array takes the surface and its own subscription first, so both are in place when the
    // elements' hooks run.
    RenderPluginDelegate::mainDisplayInited(surface);
    callSelectorOnArray([&](RenderPluginDelegate& element) { element.mainDisplayInited(surface); });
}

void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    callSelectorOnArray([&](RenderPluginDelegate& element) { element.onBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    callSelectorOnArray([](RenderPluginDelegate& element) { element.onAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::onOrientationChange(int orientation)
{
    callSelectorOnArray([&](RenderPluginDelegate& element) { element.onOrientationChange(orientation); });
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    callSelectorOnArray([](RenderPluginDelegate& element) { element.onFrameResolved(); });
}

void RenderPluginArrayDelegate::onDidBecomeActive()
{
    callSelectorOnArray([](RenderPluginDelegate& element) { element.onDidBecomeActive(); });
}

void RenderPluginArrayDelegate::onWillResignActive()
{
    callSelectorOnArray([](RenderPluginDelegate& element) { element.onWillResignActive(); });
}

void RenderPluginArrayDelegate::onDidReceiveMemoryWarning()
{
    callSelectorOnArray([](RenderPluginDelegate& element) { element.onDidReceiveMemoryWarning(); });
}

void RenderPluginArrayDelegate::onWillTerminate()
{
    callSelectorOnArray([](RenderPluginDelegate& element) { element.onWillTerminate(); });
}
