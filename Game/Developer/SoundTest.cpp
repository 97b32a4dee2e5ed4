#include "Game/Developer/SoundTest.tav.h"

namespace gamedeveloper
{
void SoundTest::Start()
{
}

void SoundTest::Update()
{
}
}
