// A clone's script fields copied straight from its source's instance: the values, references and
// remap calls of the stream's way (written, read back, remapped), and classes that copy cannot
// serve refused with the clone untouched.

#include "tests/ScriptSerialization/ScriptSerializationTestSupport.h"

#include "Runtime/ObjectModel/Serialize/PPtrRemapTransfer.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

using namespace scripttest;

namespace ovrintest
{
namespace
{
// Answers a remap from a fixed table and keeps the ID and flags of each call in call order, so the
// stream's way and the straight copy can be compared by what they asked as well as by what they
// left. An ID the table lacks comes back unchanged, which is how a shared asset stays shared.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    explicit RecordingFunctor(std::map<int32_t, int32_t> mapping) : m_Mapping(std::move(mapping)) {}
    std::vector<std::pair<int32_t, uint32_t>> seen;
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        // Recorded before the lookup, so an unmapped ID is listed too: with the table {11, 12}, a
        // call for 7 is recorded and returns 7.
        seen.emplace_back(instanceID, metaFlags);
        auto found = m_Mapping.find(instanceID);
        return found != m_Mapping.end() ? found->second : instanceID;
    }

private:
    std::map<int32_t, int32_t> m_Mapping;
};

int32_t InstanceIDOf(TavrecObjectHeader* wrapper)
{
    // The downcast is not checked at run time, so only wrappers of classes derived from
    // scripttest::Object may be passed; null gives 0.
    return wrapper != nullptr ? static_cast<scripttest::Object*>(wrapper)->instanceID : 0;
}

// What a clone's transfers leave: the source written, read back into the clone, then remapped.
void CopyThroughStream(TavrecObjectHeader* source, TavrecObjectHeader* clone, GenerateIDFunctor& functor)
{
    // A failed ASSERT leaves only this helper, not the calling test, and gtest allows it only in
    // functions that return void.
    ASSERT_TRUE(ReadScript(WriteScript(source, kTransferObjectCopy), clone, kTransferObjectCopy));
    PPtrRemapTransfer remap(kTransferObjectCopy, true);
    remap.SetFunctor(&functor);
    // The stream carries the source's own references, so until this pass the clone still names the
    // source's partner.
    TransferScriptInstance(remap, clone, clone->klass, CommandCacheOf(clone->klass));
}

bool CopyStraight(TavrecObjectHeader* source, TavrecObjectHeader* clone, GenerateIDFunctor& functor)
{
    PPtrRemapTransfer remap(kTransferObjectCopy, true);
    remap.SetFunctor(&functor);
    // Class and commands come from the source, so both objects must be of one class. The result is
    // handed back because a refusal is an expected outcome in one of the tests.
    return CopyScriptInstance(source, clone, source->klass, CommandCacheOf(source->klass), remap);
}
}

TEST(ScriptFieldCloneCopy, LeavesTheValuesReferencesAndRemapCallsOfTheStream)
{
    auto* texture = static_cast<Texture2D*>(RegisterTestWrapper(ClassOf<Texture2D>(), 7));
    auto* partner = static_cast<FlatScript*>(RegisterTestWrapper(ClassOf<FlatScript>(), 11));
    RegisterTestWrapper(ClassOf<FlatScript>(), 12);
    auto* gone = static_cast<Texture2D*>(RegisterTestWrapper(ClassOf<Texture2D>(), 13));
    // The pointer stays in hand while its ID leaves the registry, so goneTexture is set in the
    // source but its ID 13 leads to no object.
    ForgetTestWrapper(13);
    auto source = New<FlatScript>();
    // A bool byte other than 1 reads back as 1, a string ends at its first zero, and a null one
    // reads back empty.
    std::memset(&source->flag, 2, 1);
    source->byteValue = 200;
    source->intValue = -70000;
    source->doubleValue = 2.5e300;
    // The length 3 is passed explicitly so that the zero in the middle gets into the string
    // instead of ending it here.
    const char16_t withZero[] = {u'h', 0, u'\u00e9'};
    source->text = String::FromUtf16(withZero, 3);
    source->missingText = nullptr;
    source->position = {1.0f, -2.0f, 3.5f};
    source->rotation = {0.1f, 0.2f, 0.3f, 0.9f};
    for (int i = 0; i < 16; ++i)
        (&source->matrix.m00)[i] = float(i) * 0.5f - 3.0f;
    source->color32 = {1, 2, 3, 4};
    source->mask = {0x5A5A};
    source->intKind = IntKind::Far;
    source->texture = texture;
    source->goneTexture = gone;
    source->partner = partner;

    // The partner is cloned with it (11 to 12); the texture is an asset both keep.
    const std::map<int32_t, int32_t> mapping{{11, 12}};
    // Each way gets a functor of its own, so the two recorded lists do not run together.
    RecordingFunctor streamed(mapping);
    auto expected = New<FlatScript>();
    CopyThroughStream(source, expected, streamed);
    RecordingFunctor straight(mapping);
    auto copied = New<FlatScript>();
    ASSERT_TRUE(CopyStraight(source, copied, straight));

    // Equal bytes alone would also pass if both ways made the same mistake, and a null string
    // writes the same as an empty one, hence the separate checks that follow.
    EXPECT_EQ(WriteScript(copied), WriteScript(expected));
    EXPECT_EQ(straight.seen, streamed.seen) << "the same IDs with the same field flags, in field order";
    // Looked at as a byte, since the source held 2 there and comparing bools could not reliably
    // tell 2 from 1.
    EXPECT_EQ(*reinterpret_cast<const uint8_t*>(&copied->flag), 1);
    ASSERT_NE(copied->missingText.Get(), nullptr);
    EXPECT_EQ(String::ToUtf8(copied->missingText.Get()), "");
    EXPECT_EQ(String::ToUtf8(copied->text.Get()), "h");
    EXPECT_NE(copied->text.Get(), source->text.Get()) << "a string of its own, as a read makes";
    EXPECT_EQ(InstanceIDOf(copied->texture.Get()), 7);
    EXPECT_EQ(copied->goneTexture.Get(), nullptr) << "its object is gone";
    EXPECT_EQ(InstanceIDOf(copied->partner.Get()), 12);
    ForgetTestWrapper(7);
    ForgetTestWrapper(11);
    ForgetTestWrapper(12);
}

TEST(ScriptFieldCloneCopy, AReferenceRemappedToAnObjectOfTheWrongClassBecomesNullWithTheStreamsLogLine)
{
    auto* texture = static_cast<Texture2D*>(RegisterTestWrapper(ClassOf<Texture2D>(), 21));
    RegisterTestWrapper(ClassOf<scripttest::Material>(), 22);
    auto source = New<FlatScript>();
    source->texture = texture;
    // 21 maps to the Material registered as 22, while the field's type is Texture2D. The copy as a
    // whole still succeeds; only this reference is dropped.
    RecordingFunctor functor(std::map<int32_t, int32_t>{{21, 22}});
    auto copied = New<FlatScript>();
    LogCapture log;
    ASSERT_TRUE(CopyStraight(source, copied, functor));
    EXPECT_EQ(copied->texture.Get(), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("names an object of class 'Material', which is not a 'Texture2D'"));
    ForgetTestWrapper(21);
    ForgetTestWrapper(22);
}

// Arrays, nested classes, engine values and serialization callbacks stay with the stream: nothing
// of the clone changes and no reference is remapped.
TEST(ScriptFieldCloneCopy, ClassesWithOtherFieldsAreRefusedAndTheCloneIsLeftAsItWas)
{
    const std::vector<std::pair<const char*, std::function<TavrecObjectHeader*()>>> cases{
        {"arrays, nested classes, engine values and callbacks", [] { return NewFilledEverything(); }},
        {"a nested class alone", [] {
             auto chain = New<Chain>();
             chain->first = New<Link0>();
             chain->first->value = 4;
             return static_cast<TavrecObjectHeader*>(chain.Get());
         }},
    };
    for (const auto& [name, make] : cases)
    {
        SCOPED_TRACE(name);
        TavrecObjectHeader* source = make();
        // The table knows its objects only by their header, so the clone is allocated from the
        // source's run-time class.
        TavrecObjectHeader* clone = tavrec::api::ObjectAllocate(source->klass);
        const std::vector<uint8_t> before = WriteScript(clone);
        RecordingFunctor functor(std::map<int32_t, int32_t>{});
        EXPECT_FALSE(CopyStraight(source, clone, functor));
        EXPECT_EQ(WriteScript(clone), before);
        // The refusal must come before the first remap call: a functor may keep state, and the
        // caller still has the stream's way to run.
        EXPECT_TRUE(functor.seen.empty());
    }
    ForgetAllTestWrappers();
}
}
