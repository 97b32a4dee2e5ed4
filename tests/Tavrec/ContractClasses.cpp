#include "tests/Tavrec/ContractClasses.h"

#include "tests/Tavrec/ZooAssembly.h"

#include "libtavrec/vm/CustomAttributes.h"

namespace contracts
{
std::atomic<int32_t> g_TilesFinalized{0};

using zoo::ZooAssembly;

namespace
{
void GenerateFlags(TavrecCustomAttributeInfo* info)
{
    info->objects = CustomAttributes::AllocateObjects(info->count);
    info->objects[0] = New<FlagsAttribute>();
}
TavrecCustomAttributeInfo s_FlagsAttributes{1, nullptr, &GenerateFlags};
}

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
TAVREC_CLASS(ZooAssembly, "System", FlagsAttribute);
TAVREC_CLASS(ZooAssembly, "Contracts", Suit, [](ClassBuilder<Suit>& c) {
    c.ValueField("value__").EnumMember("Hearts", Suit::Hearts).EnumMember("Spades", Suit::Spades).EnumMember("Low", Suit::Low);
});
TAVREC_CLASS(ZooAssembly, "Contracts", Access, [](ClassBuilder<Access>& c) {
    c.ValueField("value__")
        .CustomAttributes(&s_FlagsAttributes)
        .EnumMember("None", Access::None)
        .EnumMember("Read", Access::Read)
        .EnumMember("Write", Access::Write)
        .EnumMember("ReadWrite", Access::ReadWrite)
        .EnumMember("Execute", Access::Execute);
});
TAVREC_CLASS(ZooAssembly, "Contracts", Bits, [](ClassBuilder<Bits>& c) {
    c.ValueField("value__").CustomAttributes(&s_FlagsAttributes).EnumMember("One", Bits::One).EnumMember("Two", Bits::Two);
});
}
