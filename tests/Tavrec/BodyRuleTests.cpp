// The rules a body gets from the form without asking for them, as C# gives them (BodyRules.tav):
// == and != on strings compare text, a literal and a built string meet in one ternary.

#include "tests/Tavrec/BodyRules.h"

#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace tavrec::vm;
using namespace zoo::rules;

namespace
{
// A string made at run time, never the interned literal of the same text.
StringRef Built(const std::string& text)
{
    return String::New(text.c_str());
}
}

TEST(TextEquality, AnIfChainOverTwentyWordsFindsEachBuiltWord)
{
    const char* const words[] = {"attack", "defend", "heal", "flee",  "item",  "skill", "summon",
                                 "wait",   "auto",   "speed", "chat", "trade", "guild", "mail",
                                 "shop",   "quest",  "map",   "bag",  "pet",   ""};
    for (int32_t branch = 1; branch <= 20; ++branch)
    {
        StringRef word = Built(words[branch - 1]);
        SCOPED_TRACE(words[branch - 1]);
        EXPECT_NE(word.Get(), String::IsInterned(word)); // not the literal: only its text matches
        EXPECT_EQ(Words::Branch(word), branch);
    }
    EXPECT_EQ(Words::Branch(Built("attacks")), 0);
    EXPECT_EQ(Words::Branch(Built("Attack")), 0);
    EXPECT_EQ(Words::Branch(nullptr), 0);
}

TEST(TextEquality, EqualityIsByTextAndNullEqualsOnlyNull)
{
    StringRef literal = u"gold"_managed;
    // A side is a literal's interned string ('L'), a string built at run time ('B') or null ('N').
    const auto side = [](char kind, const char* text) -> StringRef {
        if (kind == 'N')
            return nullptr;
        return kind == 'L' ? StringRef(String::Intern(Built(text))) : Built(text);
    };
    struct Case
    {
        const char* name;
        char aKind;
        const char* a;
        char bKind;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"a literal and a built string of its text", 'L', "gold", 'B', "gold", true},
        {"two built strings of one text", 'B', "gold", 'B', "gold", true},
        {"one literal twice", 'L', "gold", 'L', "gold", true},
        {"texts of one length that differ", 'B', "gold", 'B', "gald", false},
        {"a prefix", 'B', "gol", 'B', "gold", false},
        {"two empty strings", 'B', "", 'L', "", true},
        {"null and null", 'N', "", 'N', "", true},
        {"null and a string", 'N', "", 'L', "gold", false},
        {"a string and null", 'B', "", 'N', "", false},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const StringRef a = side(row.aKind, row.a);
        const StringRef b = side(row.bKind, row.b);
        EXPECT_EQ(Words::Same(a, b), row.same);
        EXPECT_EQ(Words::Differ(a, b), !row.same);
        EXPECT_EQ(Words::Same(b, a), row.same);
        EXPECT_EQ(a == b, row.same); // the same rule in native code through Ref
        // ... and on what a body names by a static field or an array element.
        Words::held = a;
        Words::other = b;
        EXPECT_EQ(Words::HeldSame(), row.same);
        EXPECT_EQ(Words::HeldDiffer(), !row.same);
        EXPECT_EQ(Words::HeldSameAs(b), row.same);
        EXPECT_EQ(Words::HeldIsNull(), row.aKind == 'N');
        EXPECT_EQ(Words::HeldPresent(), row.aKind != 'N');
        auto words = ArrayOf<StringRef>::New(2);
        words[0] = a;
        words[1] = b;
        EXPECT_EQ(Words::ElementsSame(words, 0, 1), row.same);
        EXPECT_EQ(Words::ElementSameAs(words, 0, b), row.same);
        EXPECT_EQ(Words::ElementIsNull(words, 1), row.bKind == 'N');
        EXPECT_EQ(Words::ElementPresent(words, 1), row.bKind != 'N');
    }
    Words::held = nullptr;
    Words::other = nullptr;
    EXPECT_TRUE(Words::IsNull(nullptr));
    EXPECT_FALSE(Words::IsNull(Built("")));
    EXPECT_FALSE(Words::Present(nullptr));
    EXPECT_TRUE(Words::Present(Built("")));
    // ReferenceEquals stays the way to compare references.
    EXPECT_FALSE(ReferenceEquals(literal, Built("gold")));
    EXPECT_TRUE(ReferenceEquals(literal, u"gold"_managed));
    EXPECT_TRUE(ReferenceEquals(nullptr, StringRef()));
}

TEST(TextEquality, ALiteralAndABuiltStringMeetInATernary)
{
    EXPECT_EQ(String::ToUtf8(Words::OrNone(nullptr)), "none");
    EXPECT_EQ(String::ToUtf8(Words::OrNone(Built("pet"))), "pet");
}

// An exception class of the game's own: fields, constructors calling the base's with the message,
// a subclass, each thrown from a body and caught by its type and as Exception.
TEST(ExceptionClasses, AGameErrorWithAFieldIsThrownAndCaughtByItsTypeAndAsException)
{
    struct Case
    {
        const char* name;
        int32_t kind;
        int32_t code;
        const char* className;
        const char* message;
        int32_t caughtCode;
    };
    const Case cases[] = {
        {"a GameError", 0, 7, "GameError", "game", 7},
        {"a FatalGameError, caught as GameError", 1, 0, "FatalGameError", "fatal", 99},
        {"another exception", 2, 0, "InvalidOperationException", "not a game error", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Raiser::CodeOf(c.kind, c.code), c.caughtCode);
        try
        {
            Raiser::Raise(c.kind, c.code);
            ADD_FAILURE() << "nothing thrown";
        }
        catch (const TavrecExceptionWrapper& thrown)
        {
            TavrecException* exception = thrown.GetException(); // caught as Exception
            EXPECT_STREQ(exception->klass->name, c.className);
            EXPECT_EQ(String::ToUtf8(exception->message), c.message);
            EXPECT_TRUE(Class::HasParent(exception->klass, ClassOf<TavrecException>()));
        }
    }
    auto error = New<GameError>(3);
    EXPECT_EQ(error->code, 3);
    EXPECT_EQ(error->message, nullptr);
    // Message through its slot: the override, the field by default, as the loggers read it.
    EXPECT_EQ(String::ToUtf8(Exception::MessageOf(New<GameError>(7, u"no gold"_managed))), "no gold");
    EXPECT_EQ(String::ToUtf8(Exception::MessageOf(New<FatalGameError>())), "fatal game error");
    EXPECT_EQ(String::ToUtf8(Exception::MessageOf(Exception::CreateInvalidOperation("plain"))), "plain");
    EXPECT_EQ(ClassOf<GameError>()->parent, ClassOf<TavrecException>());
    EXPECT_EQ(ClassOf<FatalGameError>()->parent, ClassOf<GameError>());
}

// An exception thrown at the bottom of a recursion through a generated static, instance or
// virtual method, a delegate, an internal call or a constructor run by New<T>, called from C++:
// its trace names the method at each level, innermost first, and nothing else (every frame
// between is native).
TEST(Traces, AThrowThroughGeneratedMethodsNamesEachLevelInnermostFirst)
{
    struct Case
    {
        const char* method;
        TavrecClass* klass;
        std::function<void(int32_t)> call;
    };
    auto diver = New<Diver>();
    const Case cases[] = {
        {"DiveStatic", ClassOf<Diver>(), [](int32_t depth) { Diver::DiveStatic(depth); }},
        {"Dive", ClassOf<Diver>(), [&](int32_t depth) { diver->Dive(depth); }},
        {"DiveVirtual", ClassOf<Diver>(), [&](int32_t depth) { diver->DiveVirtual(depth); }},
        {"DiveByDelegate", ClassOf<Diver>(), [&](int32_t depth) { Descent::New<&Diver::DiveByDelegate>(diver)->Invoke(depth); }},
        {"DiveByInternalCall", ClassOf<Diver>(), [&](int32_t depth) { diver->DiveByInternalCall(depth); }},
        {".ctor", ClassOf<Sinker>(), [](int32_t depth) { New<Sinker>(depth); }},
    };
    for (const Case& c : cases)
        for (int32_t depth : {0, 1, 10, 100, 300})
        {
            SCOPED_TRACE(std::string(c.method) + " at depth " + std::to_string(depth));
            TavrecException* thrown = nullptr;
            try
            {
                c.call(depth);
            }
            catch (const TavrecExceptionWrapper& wrapper)
            {
                thrown = wrapper.GetException();
            }
            ASSERT_NE(thrown, nullptr);
            ASSERT_NE(thrown->traceIps, nullptr);
            const int32_t frames = thrown->traceIps->maxLength;
            const auto* methods = static_cast<const TavrecMethod* const*>(Array::GetElementAddress(thrown->traceIps, sizeof(void*), 0));
            int32_t named = 0;
            for (int32_t i = 0; i < frames; ++i)
                named += std::strcmp(methods[i]->name, c.method) == 0 && methods[i]->declaringClass == c.klass ? 1 : 0;
            EXPECT_EQ(named, depth + 1);
            EXPECT_EQ(frames, depth + 1);
        }
}

TEST(Literals, CSharpNumberLiteralsInInitialisersKeepTheirValues)
{
    auto tuning = New<Tuning>();
    EXPECT_EQ(tuning->speed, 10.0f);
    EXPECT_EQ(tuning->range, 1500.0f);
    EXPECT_EQ(tuning->fraction, 0.25f);
    EXPECT_EQ(tuning->weight, 2.0);
    EXPECT_EQ(tuning->share, 0.5);
    EXPECT_EQ(tuning->big, 5000000000LL);
    EXPECT_EQ(tuning->mask, 255u);
    EXPECT_EQ(static_cast<float>(Tuning::scale), 0.001f);
}

// Start-up names a generic instance that a New somewhere makes and no assembly declares; this
// program's own are all declared (it started).
TEST(GenericInstances, ThoseNoAssemblyDeclaresAreNamedAtStartUp)
{
    EXPECT_EQ(UndeclaredGenericInstances(), "");
    static TavrecClass undeclared{}; // a record no registration filled, as an instance without its uses line has
    NoteGenericInstanceUse(&undeclared, "New<List<Ref<Ghost>>>");
    EXPECT_EQ(UndeclaredGenericInstances(), "New<List<Ref<Ghost>>>");
    undeclared.name = "List`1"; // declared after all: no longer named
    EXPECT_EQ(UndeclaredGenericInstances(), "");
}
