#pragma once
// The background opening of an asset bundle as scripts follow it (AssetBundleCreateRequest): the
// bundle it makes, and whether the bundle's compatibility checks run. Whoever opens bundles in the
// background fills it; nothing in this engine does yet.

#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/Preload/AsyncOperation.h"

#include <atomic>

class AssetBundleCreateOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return m_Done.load(); }
    float GetProgress() const override { return m_Done.load() ? 1.0f : 0.0f; }

    // Main thread: the bundle is made, the operation done.
    void Finish(AssetBundle* bundle)
    {
        m_AssetBundle = bundle;
        m_Done.store(true);
    }
    PPtr<AssetBundle> GetAssetBundle() const { return m_AssetBundle; }
    bool GetEnableCompatibilityChecks() const { return m_EnableCompatibilityChecks; }
    void SetEnableCompatibilityChecks(bool enable) { m_EnableCompatibilityChecks = enable; }

private:
    PPtr<AssetBundle> m_AssetBundle;
    std::atomic<bool> m_Done{false};
    bool m_EnableCompatibilityChecks = true;
};
