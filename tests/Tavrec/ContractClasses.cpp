/*
 * Bodies of the managed classes used by the contract tests. Override bodies of Beast, Wolf, Square
 * and the layered classes return fixed values, and each number is distinct, so a result tells
 * which override a call reached. Tile instead answers from the side and label its constructor body
 * stored, and Keeper returns what it was given to hold.
 */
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
    // Strictly greater: side 100 goes uncounted, side 101 counts.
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

int32_t Layered::BottomBody()
{
    return 1;
}
int32_t Layered::MiddleBody()
{
    return 2;
}
int32_t Layered::TopBody()
{
    return 3;
}
int32_t Stacked::BottomBody()
{
    return 11;
}
int32_t Stacked::MiddleBody()
{
    return 12;
}
int32_t Stacked::TopBody()
{
    return 13;
}
int32_t Forked::BottomBody()
{
    return 21;
}
int32_t Forked::MiddleBody()
{
    return 22;
}
int32_t Forked::TopBody()
{
    return 23;
}
int32_t Forked::SideBody()
{
    return 24;
}
}
