// The internal calls of OvrinEngine.MonoBehaviour (InternalCall.h).
struct Calls
{
    using StartCoroutine =
        InternalCall<"OvrinEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)",
                     Coroutine*(MonoBehaviour*, TavrecString*, TavrecObjectHeader*)>;
    using StartCoroutine_Auto = InternalCall<"OvrinEngine.MonoBehaviour::StartCoroutine_Auto(System.Object)",
                                             Coroutine*(MonoBehaviour*, TavrecObjectHeader*)>;
    using StopCoroutine = InternalCall<"OvrinEngine.MonoBehaviour::StopCoroutine(System.String)",
                                       void(MonoBehaviour*, TavrecString*)>;
    using StopCoroutineViaEnumerator_Auto =
        InternalCall<"OvrinEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto(System.Object)",
                     void(MonoBehaviour*, TavrecObjectHeader*)>;
    using StopAllCoroutines =
        InternalCall<"OvrinEngine.MonoBehaviour::StopAllCoroutines()", void(MonoBehaviour*)>;
    using Invoke = InternalCall<"OvrinEngine.MonoBehaviour::Invoke(System.String,System.Single)",
                                void(MonoBehaviour*, TavrecString*, float)>;
    using InvokeRepeating =
        InternalCall<"OvrinEngine.MonoBehaviour::InvokeRepeating(System.String,System.Single,System.Single)",
                     void(MonoBehaviour*, TavrecString*, float, float)>;
    using CancelInvoke = InternalCall<"OvrinEngine.MonoBehaviour::CancelInvoke(System.String)",
                                      void(MonoBehaviour*, TavrecString*)>;
};
