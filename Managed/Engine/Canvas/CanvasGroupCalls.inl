// The internal calls of OvrinEngine.CanvasGroup (InternalCall.h).
struct Calls
{
    using get_interactable = InternalCall<"OvrinEngine.CanvasGroup::get_interactable()", bool(CanvasGroup*)>;
    using get_blocksRaycasts = InternalCall<"OvrinEngine.CanvasGroup::get_blocksRaycasts()", bool(CanvasGroup*)>;
    using get_ignoreParentGroups = InternalCall<"OvrinEngine.CanvasGroup::get_ignoreParentGroups()", bool(CanvasGroup*)>;
};
