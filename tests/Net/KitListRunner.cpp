// The bodies of the kit-list runner the concurrency suite's answer handler drives (in a file
// without tests, so the game's tests, which compile the same test assembly, link it too).

#include "tests/Net/KitListRunner.h"

#include "Managed/UIKit/EventDelegate.tav.h"
#include "tests/Net/NetTestSupport.tav.h"

using namespace tavrec::vm;
using nettest::KitListRunner;
using uikit::EventDelegate;

namespace
{
std::thread::id s_FrameThread;
}

void nettest::SetKitListFrameThread(std::thread::id frameThread)
{
    s_FrameThread = frameThread;
}

void KitListRunner::OnPacket(int32_t, Ref<corlib::Stream>)
{
    ++frames;
    EventDelegate::Execute(onFrame);
}

void KitListRunner::Count()
{
    ++calls;
    if (std::this_thread::get_id() != s_FrameThread)
        ++offFrameThread;
}

// Every eighth frame it takes Count out and puts it back at the end while the list runs: the entry
// taken out before its turn is not called in this run, the one added runs from the next.
void KitListRunner::CountAndSwap()
{
    Count();
    if (frames % 8 != 0)
        return;
    EventDelegate::Remove(onFrame, EventDelegate::Callback::New<&KitListRunner::Count>(this));
    EventDelegate::Add(onFrame, EventDelegate::Callback::New<&KitListRunner::Count>(this));
}
