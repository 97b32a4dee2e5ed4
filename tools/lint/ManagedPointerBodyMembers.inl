// C++-only members of lintbodies::Squad (ManagedPointerBodies.tav.h): their signatures are the
// author's, so a raw parameter is reported as a raw local is. Marked as ManagedPointerMistakes.cpp.
int32_t Depth(Squad* from) // lint: raw-in-body
{
    int32_t depth = 0;
    for (Squad* at = from; at != nullptr; at = at->next) // lint: raw-in-body
        ++depth;
    return depth;
}
int32_t DepthOf(Ref<Squad> from)
{
    int32_t depth = 0;
    for (Ref<Squad> at = from; at != nullptr; at = at->next)
        ++depth;
    return depth;
}
// Ref.h's equality hooks take the raw pointers Ref hands them.
static bool ManagedEquals(const Squad* a, const Squad* b) { return a == b; }
static bool ManagedIsNull(const Squad* a) { return a == nullptr; }
