#include "tests/Tavrec/BodyRules.h"

namespace zoo::rules
{
int32_t Words::BranchBody(StringRef word)
{
    if (word == u"attack"_managed)
        return 1;
    if (word == u"defend"_managed)
        return 2;
    if (word == u"heal"_managed)
        return 3;
    if (word == u"flee"_managed)
        return 4;
    if (word == u"item"_managed)
        return 5;
    if (word == u"skill"_managed)
        return 6;
    if (word == u"summon"_managed)
        return 7;
    if (word == u"wait"_managed)
        return 8;
    if (word == u"auto"_managed)
        return 9;
    if (word == u"speed"_managed)
        return 10;
    if (word == u"chat"_managed)
        return 11;
    if (word == u"trade"_managed)
        return 12;
    if (word == u"guild"_managed)
        return 13;
    if (word == u"mail"_managed)
        return 14;
    if (word == u"shop"_managed)
        return 15;
    if (word == u"quest"_managed)
        return 16;
    if (word == u"map"_managed)
        return 17;
    if (word == u"bag"_managed)
        return 18;
    if (word == u"pet"_managed)
        return 19;
    if (word == u""_managed)
        return 20;
    return 0;
}
bool Words::SameBody(StringRef a, StringRef b)
{
    return a == b;
}
bool Words::DifferBody(StringRef a, StringRef b)
{
    return a != b;
}
bool Words::IsNullBody(StringRef a)
{
    return a == nullptr;
}
bool Words::PresentBody(StringRef a)
{
    if (a)
        return true;
    return false;
}
StringRef Words::OrNoneBody(StringRef word)
{
    return word == nullptr ? u"none"_managed : word;
}
}
