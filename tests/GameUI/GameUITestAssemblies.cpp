// The game's window tests load what the UI kit's tests load (their start-up too), and the game's
// assemblies with the network client's test support.

#include "tests/UIKit/UIKitFixture.h"

std::vector<std::string> uikittest::KitTestAssemblyFiles()
{
    return {"OvrinEngine.dll", "UIKit.dll", "UIKitTests.dll", "Assembly-CSharp.dll", "Game.dll", "NetTestSupport.dll", "GameUITestScreens.dll"};
}
