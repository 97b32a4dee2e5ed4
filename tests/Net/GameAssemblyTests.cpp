// The game is one assembly: a class of any of its folders is found by name from any other, as the
// engine's name lookups (a script's class, GetComponent(string), type lookups) find them.

#include "libtavrec/api/RuntimeApi.h"

#include <gtest/gtest.h>

namespace
{
TavrecImage* ImageOf(const char* assembly)
{
    TavrecAssembly* opened = tavrec::api::AssemblyOpen(tavrec::api::RootDomain(), assembly);
    return opened != nullptr ? tavrec::api::AssemblyImage(opened) : nullptr;
}
}

TEST(GameAssembly, EveryFoldersClassesAreFoundByNameInTheOneAssembly)
{
    const TavrecImage* game = ImageOf("Game");
    ASSERT_NE(game, nullptr);
    struct Row
    {
        const char* nameSpace;
        const char* name;
    };
    const Row rows[] = {
        {"", "NetworkMgr"}, {"NetworkSendHandler", "SendHandler"}, {"Pelloran.Wexa", "WexaSocket"}, // Game/Net
        {"", "UIGlobal"}, {"", "UIPopupManager"},                                                          // Game/UI
        {"", "Debuger"},                                                                                   // Game/Login
        {"", "ZemmoManager"},                                                                              // Game/Battle
    };
    for (const Row& row : rows)
        EXPECT_NE(tavrec::api::ClassFromName(game, row.nameSpace, row.name), nullptr) << row.nameSpace << "." << row.name;
    // The messages stay in their own assembly, which the game references.
    EXPECT_EQ(tavrec::api::ClassFromName(game, "Msg", "PlayerData"), nullptr);
    EXPECT_NE(tavrec::api::ClassFromName(ImageOf("Assembly-CSharp"), "Msg", "PlayerData"), nullptr);
}

TEST(GameAssembly, TheFormerFolderAssembliesAreGone)
{
    for (const char* former : {"GameNet", "GameUI", "GameLogin", "GameBattle"})
        EXPECT_EQ(ImageOf(former), nullptr) << former;
}
