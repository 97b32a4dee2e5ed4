// Finding the transform that plays an avatar's skeleton root: by path hashes below each candidate
// or by its children's names, the first best candidate depth first, and the path hash itself.

#include "Runtime/Animation/StateMachine/AvatarRootSearch.h"
#include "Runtime/Animation/StateMachine/BlobShapes.h"
#include "Runtime/Animation/StateMachine/NameHashing.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

using namespace corvalt::animation;

namespace
{
// Reference hash for the tests: zlib's CRC-32 over the raw characters, with no case folding or
// separator handling. Zero bytes leave the starting value, so the empty path hashes to 0.
uint32_t PathHashOf(const std::string& path)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(path.data()), uInt(path.size())));
}

class AvatarRootSearchTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }

    // Nodes named by their paths below the skeleton root ("" for the root), parents first.
    const corvalt::skeleton::Skeleton& MakeSkeleton(const std::vector<std::string>& paths)
    {
        // The nodes, ids and the skeleton itself are created over m_Blob, a fixture member, so the
        // returned reference can be used after this function ends.
        corvalt::BlobTransferScope scope(&m_Blob, 0, "Skeleton");
        auto* skeleton = scope.Create<corvalt::skeleton::Skeleton>();
        auto* nodes = scope.Create<corvalt::skeleton::Node>(paths.size());
        auto* ids = scope.Create<uint32_t>(paths.size());
        std::map<std::string, int32_t> indices;
        // Each call starts the name list afresh, so its length and order match the skeleton just
        // built and not an earlier one.
        m_NameIDs.clear();
        for (size_t i = 0; i < paths.size(); ++i)
        {
            const std::string& path = paths[i];
            const size_t slash = path.rfind('/');
            // "Hips/Spine" is cut at its slash and takes the index of "Hips"; "Hips" has no slash
            // and takes the index of "". The map yields 0 for a path it has not met, so a parent
            // listed after its child would silently become node 0.
            nodes[i].m_ParentId = path.empty() ? -1 : indices[slash == std::string::npos ? "" : path.substr(0, slash)];
            ids[i] = path.empty() ? 0 : PathHashOf(path);
            indices[path] = int32_t(i);
            // Here just the last path part is hashed, "Spine" for "Hips/Spine", while the ids hold
            // the hash of the whole path. Both lists follow the node order.
            m_NameIDs.push_back(PathHashOf(slash == std::string::npos ? path : path.substr(slash + 1)));
        }
        skeleton->m_Count = uint32_t(paths.size());
        skeleton->m_Node.Set(nodes);
        skeleton->m_ID.Set(ids);
        return *skeleton;
    }
    // Game objects named by their paths below the root "Root", parents first.
    Transform& MakeHierarchy(const std::vector<std::string>& paths)
    {
        std::map<std::string, GameObject*> made;
        // The key "" stands for the root object, so its own name "Root" never appears in a path.
        made[""] = &scene.MakeActive("Root");
        for (const std::string& path : paths)
        {
            const size_t slash = path.rfind('/');
            // Parents have to be listed first: a path not made yet would be looked up as null.
            GameObject* parent = made[slash == std::string::npos ? "" : path.substr(0, slash)];
            const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            made[path] = &scene.MakeActive(name.c_str(), parent);
        }
        // Made() then answers for the newest hierarchy; objects of earlier calls are not removed
        // here.
        m_Made = made;
        return *made[""]->QueryComponent<Transform>();
    }
    // The path must be one given to the latest MakeHierarchy call, or "" for its root.
    Transform* Made(const std::string& path) { return m_Made[path]->QueryComponent<Transform>(); }

    ovrintest::TestScene scene;
    corvalt::memory::ChainedAllocator m_Blob;
    std::vector<uint32_t> m_NameIDs;
    std::map<std::string, GameObject*> m_Made;
};
} // namespace

TEST(AvatarPathHash, ContinuingAPathEqualsTheCrcOfItsText)
{
    // The append step returns a running register, which PathHashOfRegister turns into the finished
    // hash. Appending to a path that has begun also supplies the slash: "Hips" followed by "Spine"
    // must equal "Hips/Spine", while the first name gets none.
    const uint32_t hips = AppendPathHashCRC32(kEmptyPathHashRegister, "Hips");
    EXPECT_EQ(PathHashOfRegister(hips), PathHashOf("Hips"));
    EXPECT_EQ(PathHashOfRegister(AppendPathHashCRC32(hips, "Spine")), PathHashOf("Hips/Spine"));
}

TEST_F(AvatarRootSearchTest, PathModeFindsTheBestCandidateFirstMetDepthFirst)
{
    const std::vector<std::string> skeleton = {"", "Hips", "Hips/Spine", "Hips/LegL"};
    const struct
    {
        const char* name;
        std::vector<std::string> hierarchy;
        const char* expected; // null: none
    } cases[] = {
        {"the root matches at once", {"Hips", "Hips/Spine", "Hips/LegL"}, ""},
        {"children in another order", {"Hips", "Hips/LegL", "Hips/Spine"}, ""},
        {"a deeper candidate", {"Model", "Model/Hips", "Model/Hips/Spine", "Model/Hips/LegL"}, "Model"},
        {"equal scores: the first met", {"A", "A/Hips", "A/Hips/Spine", "B", "B/Hips", "B/Hips/LegL"}, "A"},
        {"the better one later", {"A", "A/Hips", "B", "B/Hips", "B/Hips/Spine"}, "B"},
        {"no match", {"Other", "Other/Thing"}, nullptr},
    };
    // In the tie, A and B each hold two of the named bones, so the earlier one wins. In the case
    // after it A holds one and B two, so the search may not stop at the first candidate that
    // matches at all.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const corvalt::skeleton::Skeleton& built = MakeSkeleton(skeleton);
        Transform& root = MakeHierarchy(c.hierarchy);
        // The last argument selects the search by path hashes; the name mode test passes false.
        Transform* found = FindAvatarRoot(built, m_NameIDs.data(), uint32_t(m_NameIDs.size()), root, true);
        EXPECT_EQ(found, c.expected != nullptr ? Made(c.expected) : nullptr);
    }
}

TEST_F(AvatarRootSearchTest, NameModeCountsTheNamesOfDirectChildren)
{
    const corvalt::skeleton::Skeleton& built = MakeSkeleton({"", "Hips", "Hips/Spine", "Hips/LegL"});
    // A flattened hierarchy: the bones are children of one transform.
    Transform& root = MakeHierarchy({"Body", "Body/Hips", "Body/Spine", "Body/LegL", "Body/Spine/Hips"});
    // Hips, Spine and LegL are direct children and count 3. The second Hips lies one level deeper
    // and adds nothing to Body; it gives Body/Spine a count of 1, too low to win the search below.
    EXPECT_EQ(CountChildNameMatches(*Made("Body"), m_NameIDs.data(), uint32_t(m_NameIDs.size())), 3u);
    EXPECT_EQ(FindAvatarRoot(built, m_NameIDs.data(), uint32_t(m_NameIDs.size()), root, false), Made("Body"));
    // Neither X nor Y is a bone name, so the search has to answer null and not fall back to the
    // root it was given.
    Transform& none = MakeHierarchy({"X", "X/Y"});
    EXPECT_EQ(FindAvatarRoot(built, m_NameIDs.data(), uint32_t(m_NameIDs.size()), none, false), nullptr);
}

TEST_F(AvatarRootSearchTest, TransformsAreCollectedParentsFirstInChildOrder)
{
    Transform& root = MakeHierarchy({"A", "A/A1", "A/A2", "B", "B/B1"});
    std::vector<Transform*> collected;
    CollectTransformsDepthFirst(root, collected);
    // The whole subtree of A comes before B; a breadth-first walk would put B ahead of A/A1. The
    // root itself is the first entry.
    const std::vector<Transform*> expected = {&root, Made("A"), Made("A/A1"), Made("A/A2"), Made("B"), Made("B/B1")};
    EXPECT_EQ(collected, expected);
}
