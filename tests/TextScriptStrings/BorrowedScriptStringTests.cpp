// A UTF16String borrowing a script string's characters: nothing copied, nothing freed, and the
// characters stay valid through collections while the string is rooted.

#include "Runtime/Text/UTF16String.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/vm/Runtime.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ScriptRuntimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { tavrec::vm::Runtime::Initialize("TAVREC Root Domain", "v2.0.50727"); }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ScriptRuntimeEnvironment);

TEST(BorrowedScriptString, SurvivesCollectionsWhileItsStringIsRooted)
{
    const char* const text = "label \xE4\xB8\xAD\xE6\x96\x87 with a borrowed buffer";
    UTF16String expected;
    ASSERT_TRUE(expected.FromUTF8(text));

    // The string is held by a collector handle alone; the buffer points into it.
    const uint32_t handle = tavrec::api::GCHandleNew(
        reinterpret_cast<TavrecObjectHeader*>(tavrec::api::StringNewUtf8(text)), false);
    UTF16String borrowed;
    borrowed.BorrowScriptString(reinterpret_cast<TavrecString*>(tavrec::api::GCHandleTarget(handle)));
    EXPECT_FALSE(borrowed.owns);
    EXPECT_TRUE(borrowed == expected);

    // Garbage of the same size, so that a wrongly freed string would be reused and overwritten.
    for (int round = 0; round < 200; ++round)
    {
        for (int i = 0; i < 50; ++i)
            tavrec::api::StringNewUtf8("overwrite overwrite overwrite overwrite!");
        if (round % 20 == 0)
            tavrec::gc::Collect(tavrec::gc::GetMaxGeneration());
    }
    EXPECT_TRUE(borrowed == expected);
    auto* string = reinterpret_cast<TavrecString*>(tavrec::api::GCHandleTarget(handle));
    EXPECT_EQ(borrowed.data, reinterpret_cast<const uint16_t*>(tavrec::api::StringChars(string)));

    // Borrowing again releases nothing; an empty or null string leaves the buffer empty.
    borrowed.BorrowScriptString(tavrec::api::StringNewUtf8(""));
    EXPECT_EQ(borrowed.data, nullptr);
    EXPECT_EQ(borrowed.length, 0);
    borrowed.BorrowScriptString(nullptr);
    EXPECT_EQ(borrowed.length, 0);
    tavrec::api::GCHandleFree(handle);
}

TEST(BorrowedScriptString, BorrowingReleasesTheUnitsTheBufferOwned)
{
    UTF16String buffer;
    ASSERT_TRUE(buffer.FromUTF8("owned"));
    EXPECT_TRUE(buffer.owns);
    TavrecString* empty = tavrec::api::StringNewUtf8("");
    buffer.BorrowScriptString(empty);
    EXPECT_FALSE(buffer.owns);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.length, 0);
}
}
