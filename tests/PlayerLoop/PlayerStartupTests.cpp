#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
int s_GraphicsAnnouncements = 0;
void CountGraphicsAnnouncement() { ++s_GraphicsAnnouncements; }

// Start-up is once per process, so each case runs the player in a fresh one; it exits with 0 when
// every check held and with the number of the first failed check otherwise.
TEST(PlayerStartupTest, EngineStartRegistersEveryClassReportsAndShutsDownCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            GetGlobalCallbacks()[kGlobalCallbacksGraphicsInitialized].Register(&CountGraphicsAnnouncement);
            int code;
            std::string console;
            bool reported;
            {
                ovrintest::LogCapture capture;
                InitEngineRuntimeOnce();
                CreatePersistentManager();
                code = InitializeEngine() && InitializeEngineGraphics() ? 0 : 1;
                ReportEngineClassesAndLabels();
                CleanupEngine();
                DestroyPersistentManager();
                console = capture.ConsoleText();
                reported = capture.HasMessageContaining("Registered engine classes: 158\nObject (0) abstract\n") &&
                           capture.HasMessageContaining("\n      Transform (4)\n        RectTransform (224)\n");
            }
            if (code != 0)
                _exit(1);
            if (!reported)
                _exit(2);
            if (console.find("Initialize engine version: 4.6.3p4 (66769f7e5263)\n") == std::string::npos)
                _exit(3);
            if (s_GraphicsAnnouncements != 1)
                _exit(4);
            // Only loading the global managers lowers the fresh-ID counter; starting the
            // persistent manager leaves it alone.
            Object* object = Object::CreateByClassID(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
            int id = object->GetInstanceID();
            Object::DeleteObject(object);
            _exit(id < 0 && id > -10000 ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

// The release at exit ends with the memory manager's shutdown; what static destructors free later
// is still taken back by the allocator that handed it out.
TEST(PlayerStartupTest, TheReleaseAtExitShutsTheAllocatorsDownAndLaterFreesAreTakenBack)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InitEngineRuntimeOnce();
            EngineMemoryManager& manager = EngineMemoryManager::Instance();
            void* block = AllocLabelled(64, kMemBaseObject, 16, "", 0);
            if (!manager.IsActive() || manager.FindOwningAllocator(block) == manager.GetFallbackAllocator())
                _exit(1);
            ReleaseEngineRuntimeAtExit();
            if (manager.IsActive())
                _exit(2);
            if (manager.FindOwningAllocator(block) == nullptr)
                _exit(3);
            FreeLabelled(block, kMemBaseObject);
            _exit(manager.FindOwningAllocator(block) == nullptr ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}
}
