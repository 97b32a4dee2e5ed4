#include "tests/Tavrec/ContractClasses.h"

#include "tests/Tavrec/ZooAssembly.h"

namespace contracts
{
std::atomic<int32_t> g_TilesFinalized{0};

using zoo::ZooAssembly;

void Tile::Ctor(int32_t givenSide, TavrecString* givenLabel)
{
    side = givenSide;
    label = givenLabel;
}
int32_t Tile::AreaBody()
{
    return side * side;
}
TavrecString* Tile::NameBody()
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

void Keeper::Keep(IShape* given)
{
    shape = given;
}
Ref<INamed> Keeper::FirstName()
{
    return names->Get(0);
}

TavrecString* Beast::SpeakBody()
{
    return String::New("...");
}
TavrecString* Beast::Kind()
{
    return String::New("beast");
}
TavrecString* Wolf::SpeakBody()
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

TAVREC_CLASS(ZooAssembly, "Contracts", IShape);
TAVREC_CLASS(ZooAssembly, "Contracts", INamed);
TAVREC_CLASS(ZooAssembly, "Contracts", ICounted);
TAVREC_CLASS(ZooAssembly, "Contracts", Tile);
TAVREC_CLASS(ZooAssembly, "Contracts", Stranger);
TAVREC_CLASS(ZooAssembly, "Contracts", Keeper);
TAVREC_CLASS(ZooAssembly, "Contracts", Beast);
TAVREC_CLASS(ZooAssembly, "Contracts", Wolf);
TAVREC_CLASS(ZooAssembly, "Contracts", TextSource);
TAVREC_CLASS(ZooAssembly, "Contracts", Measure);
TAVREC_CLASS(ZooAssembly, "Contracts", Figure, [](ClassBuilder<Figure>& c) { c.Abstract(); });
TAVREC_CLASS(ZooAssembly, "Contracts", Square);
static ManagedClass<List<Ref<ICounted>>> s_CountedList(ZooAssembly(), "System.Collections.Generic", "List`1",
                                                       &List<Ref<ICounted>>::DescribeInstance);
}
