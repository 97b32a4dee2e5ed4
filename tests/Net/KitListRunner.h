#pragma once
// The kit-list runner's notion of the frame loop's thread: a callback run elsewhere is counted.

#include <thread>

namespace nettest
{
void SetKitListFrameThread(std::thread::id frameThread);
}
