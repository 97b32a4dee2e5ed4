/*
 * Checks that a remapping transfer finds the references inside an object, asks a functor for a new
 * ID for each, and stores the answers only when told to. Holder passes its fields to the transfer
 * in a fixed order, the transfer calls the recording functor, and the tests compare the recorded
 * calls and the holder's fields afterwards. The last test works the flag stack directly, without
 * an object.
 */
#include "Runtime/ObjectModel/Serialize/PPtrRemapTransfer.h"
#include "tools/ContentWriter/SampleTypes.h"

#include <gtest/gtest.h>

using namespace samplecontent;

namespace
{
// Adds 1000 to every ID and remembers what it saw with which flags.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back({instanceID, metaFlags});
        return instanceID + 1000;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

struct Holder
{
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Count);
        transfer.Transfer(m_Strong, "m_Strong", kMetaStrongReference);
        transfer.Transfer(m_List, "m_List", kMetaHidden);
        transfer.Transfer(m_Nested, "m_Nested", kMetaStrongReference);
        // The references here are map keys, so storing a new ID means re-keying the entry while
        // its value stays with it.
        TRANSFER(m_ByReference);
    }
    int32_t m_Count = 3;
    TransformReference m_Strong{2};
    std::vector<TransformReference> m_List{{4}, {6}};
    std::vector<std::pair<std::string, TransformReference>> m_Nested{{"a", {8}}};
    std::map<TransformReference, std::string> m_ByReference{{{10}, "ten"}};
};
}

TEST(TransferRemap, VisitsEveryReferenceWithTheFlagsOfItsEnclosingFields)
{
    Holder holder;
    RecordingFunctor functor;
    PPtrRemapTransfer remap(0, true);
    remap.SetFunctor(&functor);
    remap.Transfer(holder, "Base");

    // The order is that of Holder::Transfer. List elements and the reference inside the pair carry
    // the flags of their outer field, and m_Count never reaches the functor.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {2, kMetaStrongReference}, {4, kMetaHidden}, {6, kMetaHidden}, {8, kMetaStrongReference}, {10, 0}};
    EXPECT_EQ(functor.seen, expected);
    EXPECT_EQ(remap.GetMetaFlags(), 0u) << "balanced pushes and pops";
    EXPECT_EQ(holder.m_Strong.instanceID, 1002);
    EXPECT_EQ(holder.m_List[1].instanceID, 1006);
    EXPECT_EQ(holder.m_Nested[0].second.instanceID, 1008);
    EXPECT_EQ(holder.m_ByReference.begin()->first.instanceID, 1010);
    EXPECT_EQ(holder.m_ByReference.begin()->second, "ten");
    EXPECT_EQ(holder.m_Count, 3);
}

TEST(TransferRemap, WithoutWriteBackNothingChanges)
{
    Holder holder;
    RecordingFunctor functor;
    // With false the functor is still asked and still answers 1002 for ID 2, but the answer is
    // dropped.
    PPtrRemapTransfer remap(0, false);
    remap.SetFunctor(&functor);
    remap.Transfer(holder, "Base");
    EXPECT_EQ(functor.seen.size(), 5u);
    EXPECT_EQ(holder.m_Strong.instanceID, 2);
    EXPECT_EQ(holder.m_List[0].instanceID, 4);
    EXPECT_EQ(holder.m_ByReference.begin()->first.instanceID, 10);
    EXPECT_EQ(holder.m_ByReference.begin()->second, "ten") << "a visit must not move map values out";
}

TEST(TransferRemap, MetaFlagStackAccumulatesAndKeepsItsBottom)
{
    PPtrRemapTransfer remap(0, true);
    remap.PushMetaFlags(0x1);
    remap.PushMetaFlags(0x40);
    // A push adds to the flags below it: 0x1 | 0x40 = 0x41. The pop then brings back 0x1.
    EXPECT_EQ(remap.GetMetaFlags(), 0x41u);
    remap.PopMetaFlags();
    EXPECT_EQ(remap.GetMetaFlags(), 0x1u);
    remap.PopMetaFlags();
    // This is one pop more than there were pushes. The bottom entry must survive it, so the flags
    // read 0.
    remap.PopMetaFlags();
    EXPECT_EQ(remap.GetMetaFlags(), 0u);
}
