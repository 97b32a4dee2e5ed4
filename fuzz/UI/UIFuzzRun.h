#pragma once
// The toolkit's fuzz targets' start and run: the engine with the toolkit's assembly, and each input
// built and drawn, then everything it made removed and the canvas's last rebuilds of the destroyed
// graphics run, so that one input leaves nothing to the next.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "fuzz/Support/FuzzEngineAPI.h"
#include "libtavrec/vm/Exception.h"

#include <cstddef>
#include <cstdint>
#include <set>

namespace uifuzz
{
inline void StartToolkit()
{
    fuzzengine::StartEngineWithScripting({"OvrinEngine.dll", "OvrinEngine.UI.dll"});
}

// Runs one input through run(data, size), whose managed exceptions end it.
template <class Run>
void RunInput(Run run, const uint8_t* data, size_t size)
{
    const std::set<int32_t> before = fuzzengine::LiveObjects();
    try
    {
        run(data, size);
    }
    catch (const TavrecExceptionWrapper&)
    {
    }
    fuzzengine::RemoveObjectsMadeSince(before);
    ovrinengine::Canvas::SendWillRenderCanvases();
    RunQueuedMainThreadReleases();
}
}
