#pragma once
// An animation event: at its clip time it calls the script method it names, with one argument.
// Delivery to the scripts belongs to the script layer above; clips only store and select events.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Serialize/TransferTraits.h"

#include <cstdint>
#include <string>

class AnimationState;
class Component;

struct AnimationEvent
{
    float time = 0;
    std::string functionName;
    std::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0;
    int32_t intParameter = 0;
    // Script SendMessageOptions; stored, not consulted by delivery.
    int32_t messageOptions = 0;
    // The legacy state firing it, during the call only; not stored.
    AnimationState* stateSender = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(functionName);
        transfer.Align();
        TRANSFER(data);
        transfer.Align();
        TRANSFER(objectReferenceParameter);
        TRANSFER(floatParameter);
        TRANSFER(intParameter);
        TRANSFER(messageOptions);
    }
};

// Delivers one event to the scripts of the target's game object (installed by the script layer);
// false when the game object is inactive. Without one installed, events go nowhere.
using AnimationEventFireFunction = bool (*)(const AnimationEvent& event, AnimationState* state, Component* target);
void SetAnimationEventFireFunction(AnimationEventFireFunction fire);
AnimationEventFireFunction GetAnimationEventFireFunction();
