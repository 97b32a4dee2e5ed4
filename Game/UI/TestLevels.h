#pragma once
// What the test levels' screens share: their prefabs loaded by path, their buttons bound by name,
// and the sign-in to the first game server the gate lists.

#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"

namespace tavrec::vm::corlib
{
struct Stream;
}

namespace gameui
{
// The prefab at the resource path; a missing one is logged with the owner's name.
tavrec::vm::Ref<ovrinengine::GameObject> LoadTestLevelPrefab(const char* owner, const char* path);
// The direct child of the transform by its game object's name (null when none is).
tavrec::vm::Ref<ovrinengine::GameObject> TestLevelChild(tavrec::vm::Ref<ovrinengine::Transform> transform, const char* name);
// The screen's button of that name runs the callback when clicked; a missing one is logged.
void BindTestLevelButton(const char* owner, tavrec::vm::Ref<ovrinengine::GameObject> screen, const char* name,
                         tavrec::vm::Ref<uikit::EventDelegate::Callback> callback);
// The packet id of the gate's server list.
constexpr int32_t kTestLevelServerListId = 7;
// Reads the gate's server list and signs in to its first server (the network client sends the
// login once it is connected).
void SignInToFirstListedServer(const char* owner, tavrec::vm::Ref<tavrec::vm::corlib::Stream> body);
// Logs each call of the screens' call record after the first `logged` as "recorded: <call>", so a
// script sees where a tap led; returns the number of calls recorded so far.
int64_t LogRecordedCallsAfter(int64_t logged);
// True once the tables are in and the player's data have come (the sign-in is done).
bool TestLevelSignedIn();
// The screen prefab at the path made under the parent of the test screen's object and named so;
// null when the prefab or the parent is missing or the screen's Awake destroyed it (the caller
// checks that it is still there itself).
tavrec::vm::Ref<ovrinengine::GameObject> ShowTestLevelScreen(const char* owner, tavrec::vm::Ref<ovrinengine::Transform> self,
                                                            tavrec::vm::StringRef path, const char* name);
// Loads the level's tables (its ConfigsData); a level without one is logged.
void LoadTestLevelTables(const char* owner);
// What the city's prefab carries for the level's popup and box managers, made from the content's
// prefabs: the box manager's tip and purchase box, the popup manager's bubbling tip, and hidden
// under its box panel the item box, the confirm box and the obtained-items list with its row. A
// missing manager, panel or prefab is logged and its popups left out.
void PlaceLevelPopups(const char* owner);
}
