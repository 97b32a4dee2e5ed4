#include "tests/Tavrec/ContractClasses.h"

namespace contracts
{
std::atomic<int32_t> g_TilesFinalized{0};

void Tile::CtorBody(int32_t givenSide, StringRef givenLabel)
{
    side = givenSide;
    label = givenLabel;
}
int32_t Tile::AreaBody()
{
    return side * side;
}
StringRef Tile::NameBody()
{
    return label;
}
int32_t Tile::CountBody(int32_t extra)
{
    return side + extra;
}
void Tile::FinalizeBody()
{
    if (side > kKeptTileSide)
        ++g_TilesFinalized;
}

void Keeper::Keep(Ref<IShape> given)
{
    shape = given;
}
Ref<INamed> Keeper::FirstName()
{
    return names->Get(0);
}

StringRef Beast::SpeakBody()
{
    return String::New("...");
}
StringRef Beast::Kind()
{
    return String::New("beast");
}
StringRef Wolf::SpeakBody()
{
    return String::New("Howl");
}
int32_t Wolf::AreaBody()
{
    return 7;
}

int32_t Square::CornersBody()
{
    return 4;
}
}
