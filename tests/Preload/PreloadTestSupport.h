#pragma once
// What the preloading, level-loading and start-up tests share: the engine started once, and an
// operation whose halves record themselves and can be held at a gate by the test.

#include "Runtime/AssetFiles/Preload/AsyncOperation.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/IAudio.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

namespace ovrintest
{
// Runs the runtime initialisation list and registers every engine class and the probes below
// (idempotent).
void StartEngineForPreloadTests();
// Creates the persistent manager unless one exists.
void EnsurePersistentManagerForTests();

// Lines appended from any thread, read by the test once the threads are quiet.
class Journal
{
public:
    void Add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Lines.push_back(line);
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Lines;
    }

private:
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
};

class RecordingOperation : public PreloadManagerOperation
{
public:
    RecordingOperation(Journal& journal, std::string name) : m_Journal(journal), m_Name(std::move(name)) {}
    ~RecordingOperation() override
    {
        if (destroyed != nullptr)
            destroyed->store(true);
    }

    void Perform() override
    {
        m_Journal.Add("perform " + m_Name);
        started.release();
        if (holdPerform)
            gate.acquire();
        if (!needsIntegration)
            FinishOperation();
    }
    void IntegrateMainThread() override
    {
        m_Journal.Add("integrate " + m_Name);
        FinishOperation();
    }
    bool HasIntegrateMainThread() const override { return needsIntegration; }
    bool MustCompleteNextFrame() const override { return mustCompleteNextFrame; }
    bool GetAllowSceneActivation() const override { return allowActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { allowActivation.store(allow); }

    bool needsIntegration = false;
    bool mustCompleteNextFrame = false;
    bool holdPerform = false;
    std::atomic<bool> allowActivation{true};
    std::atomic<bool>* destroyed = nullptr;
    // Released when Perform begins; Perform waits on gate when holdPerform is set.
    std::binary_semaphore started{0};
    std::binary_semaphore gate{0};

private:
    Journal& m_Journal;
    std::string m_Name;
};

// An audio layer that writes down what the player tells it.
class RecordingAudio : public IAudio
{
public:
    void SetPause(bool paused) override { calls.push_back(paused ? "SetPause 1" : "SetPause 0"); }
    void StopAllVideoTextures() override { calls.push_back("StopAllVideoTextures"); }
    void PauseAllVideoTextures() override { calls.push_back("PauseAllVideoTextures"); }

    std::vector<std::string> calls;
};
}

// An asset and a component that refer to one object, for what the unused-asset collection follows.
class ReferenceProbeAsset : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(ReferenceProbeAsset, NamedObject, 34)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    void AfterLoad(int mode) override;
    // Called at each probe's wake-up after a read (null: nothing), as a script's Awake would.
    static std::function<void(ReferenceProbeAsset&)>& OnAfterLoad();
    PPtr<Object> target;
};

// Also records the application messages it receives, with their integer argument.
class ReferenceProbeComponent : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(ReferenceProbeComponent, Component, 35)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    // Called after each read of a probe's fields (null: nothing), as a reference a script's field
    // resolves while it is read would.
    static std::function<void()>& OnRead();
    PPtr<Object> target;
    std::vector<std::string> received;
};

// Stands in for the managers of the network slots; counts the quit notifications it gets.
class NetworkProbeManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(NetworkProbeManager, GlobalGameManager, 36)
public:
    using Super::Super;
    void NetworkOnApplicationQuit() override { ++quitNotifications; }
    int quitNotifications = 0;
};
