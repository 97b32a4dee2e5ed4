#pragma once
// The sphere's clip "Bob" of SampleScene.h and the Animation that plays it. Apart from the writer:
// the clip's packed curves and the mesh's compressed channels name their bit vectors alike, so the
// two headers never meet in one file.

class GameObject;
class Object;

// The clip on the animated object itself (the path ""): the sphere's height over its place, its
// turn about y, its material's red and the event "OnBob" with the text "bob". Made from code;
// the caller destroys it.
Object* MakeBobClip();
// The game object's new Animation playing the clip automatically; null when it cannot be added.
Object* AddBobAnimation(GameObject& gameObject, Object& clip);
