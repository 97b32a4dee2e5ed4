#pragma once
// The extension point for native rendering plug-ins: a render delegate installed on the
// application controller hears the shell's rendering hooks; the array delegate forwards every hook
// to a list of delegates in list order. Every hook has an empty default, so a plug-in overrides
// only the hooks it wants.

#include "Classes/Ovrin/DisplaySurface.h"

#include <vector>

class LifeCycleListener
{
public:
    virtual ~LifeCycleListener();
    virtual void didFinishLaunching() {}
    virtual void didBecomeActive() {}
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void willTerminate() {}
};

// The listener hears the application's life-cycle notifications until it is destroyed.
void SubscribeToApplicationNotifications(LifeCycleListener* listener);

class RenderPluginDelegate : public LifeCycleListener
{
public:
    // Keeps the surface and subscribes to the life-cycle notifications.
    virtual void mainDisplayInited(OvrinDisplaySurfaceBase* surface);
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onOrientationChange(int) {}
    virtual void onFrameResolved() {}
    // Forwarded by the array delegate under these names only.
    virtual void onDidBecomeActive() {}
    virtual void onWillResignActive() {}
    virtual void onDidReceiveMemoryWarning() {}
    virtual void onWillTerminate() {}

    OvrinDisplaySurfaceBase* mainDisplaySurface = nullptr;
};

// The elements are not owned.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    void mainDisplayInited(OvrinDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onOrientationChange(int orientation) override;
    void onFrameResolved() override;
    void onDidBecomeActive() override;
    void onWillResignActive() override;
    void onDidReceiveMemoryWarning() override;
    void onWillTerminate() override;

    std::vector<RenderPluginDelegate*> delegateArray;

private:
    template <class Call>
    void callSelectorOnArray(Call call);
};
