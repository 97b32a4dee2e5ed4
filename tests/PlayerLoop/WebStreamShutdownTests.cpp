// Downloads at the exit of a process the player's start-up began.

#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tests/AssetFiles/WebStreamDownloadSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace webstreamtest;

// A process that ran a download and leaves main without the engine's release: the clean-up that
// start-up registered with atexit runs after the static destructors and still finds the download
// list and the block pool; the memory manager then shuts down and takes the later frees.
TEST(WebStreamShutdownDeathTest, LeavingMainWithoutTheReleaseExitsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InitEngineRuntimeOnce();
            DownloadHolder download(0, &CreateAbortRecordingStream);
            Feed(*download.download, FirstBlockOfALongRawStream(), 0, false);
            WaitFor([&] { return StreamBlockPoolSpareCount() == 1; });
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
