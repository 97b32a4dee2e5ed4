#pragma once
// The legacy animation manager: two intrusive lists of the Animation components due for updates,
// one run in each fixed step (the components that animate physics) and one once per frame. The
// player loop reaches it through its AnimationUpdate hook. Main thread only.

class Animation;

// A component's membership in one of the manager's lists; a head links to itself when empty.
struct AnimationManagerNode
{
    AnimationManagerNode* previous = this;
    AnimationManagerNode* next = this;
    Animation* owner = nullptr;

    AnimationManagerNode() = default;
    explicit AnimationManagerNode(Animation* ownerComponent) : owner(ownerComponent) {}
    AnimationManagerNode(const AnimationManagerNode&) = delete;
    AnimationManagerNode& operator=(const AnimationManagerNode&) = delete;
    ~AnimationManagerNode() { Unlink(); }

    bool IsLinked() const { return next != this; }
    void Unlink()
    {
        previous->next = next;
        next->previous = previous;
        previous = next = this;
    }
    // Unlinks node, then links it last in the list this node heads.
    void PushBack(AnimationManagerNode& node)
    {
        node.Unlink();
        node.previous = previous;
        node.next = this;
        previous->next = &node;
        previous = &node;
    }
};

// A cache line of its own: in a plain heap block (16 bytes aligned) the frame list's head could
// straddle two lines, and every frame's walk starts at that head.
class alignas(64) AnimationManager
{
public:
    ~AnimationManager();
    static void Create();
    static void Destroy();

    // The hook body: the physics list inside a fixed step, else the frame list, each component at
    // most once a call, with the time manager's current time.
    static void Update();
    void UpdateList(AnimationManagerNode& list, double time);

    AnimationManagerNode& FrameList() { return m_FrameList; }
    AnimationManagerNode& PhysicsList() { return m_PhysicsList; }

private:
    AnimationManagerNode m_FrameList;
    AnimationManagerNode m_PhysicsList;
};

// Null while the Animation class is not initialised.
AnimationManager* GetAnimationManager();
