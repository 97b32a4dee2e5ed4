#pragma once
// MonoScript: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Mono/TextAsset.h"

class MonoScript : public TextAsset
{
    OVRIN_DECLARE_OBJECT_CLASS(MonoScript, TextAsset, 115)
public:
    using Super::Super;

    // Scripts wake in ascending execution order ("m_ExecutionOrder").
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }

private:
    int32_t m_ExecutionOrder = 0;
};

void RegisterClassCallbacks_MonoScript();
