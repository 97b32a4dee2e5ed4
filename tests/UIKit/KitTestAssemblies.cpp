// The UI kit's tests load the engine API, the kit and their receivers.

#include "tests/UIKit/UIKitFixture.h"

std::vector<std::string> uikittest::KitTestAssemblyFiles()
{
    return {"OvrinEngine.dll", "UIKit.dll", "UIKitTests.dll"};
}
