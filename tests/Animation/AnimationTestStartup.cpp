// The animation tests start the areas they link, lowest first, with the core's probe classes and
// their own.

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "tests/Animation/AnimatorMessageProbe.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterAssetFilesTypes, &AddAnimationModule,
                      &RegisterObjectModelTestProbes, &animationtest::RegisterAnimatorMessageProbe});
}
