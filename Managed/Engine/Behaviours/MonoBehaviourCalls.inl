// The internal calls of OvrinEngine.MonoBehaviour (InternalCall.h).
struct Calls
{
    using Ctor = InternalCall<"OvrinEngine.MonoBehaviour::.ctor()", void(MonoBehaviour*)>;
    using Internal_CancelInvokeAll =
        InternalCall<"OvrinEngine.MonoBehaviour::Internal_CancelInvokeAll()", void(MonoBehaviour*)>;
    using Invoke = InternalCall<"OvrinEngine.MonoBehaviour::Invoke(System.String,System.Single)",
                                void(MonoBehaviour*, TavrecString*, float)>;
    using InvokeRepeating =
        InternalCall<"OvrinEngine.MonoBehaviour::InvokeRepeating(System.String,System.Single,System.Single)",
                     void(MonoBehaviour*, TavrecString*, float, float)>;
    using CancelInvoke = InternalCall<"OvrinEngine.MonoBehaviour::CancelInvoke(System.String)",
                                      void(MonoBehaviour*, TavrecString*)>;
    using StartCoroutine_Auto =
        InternalCall<"OvrinEngine.MonoBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)",
                     Coroutine*(MonoBehaviour*, tavrec::vm::corlib::IEnumerator*)>;
    using StartCoroutine =
        InternalCall<"OvrinEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)",
                     Coroutine*(MonoBehaviour*, TavrecString*, TavrecObjectHeader*)>;
    using StopCoroutine = InternalCall<"OvrinEngine.MonoBehaviour::StopCoroutine(System.String)",
                                       void(MonoBehaviour*, TavrecString*)>;
    using StopCoroutineViaEnumerator_Auto =
        InternalCall<"OvrinEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)",
                     void(MonoBehaviour*, tavrec::vm::corlib::IEnumerator*)>;
    using StopCoroutine_Auto =
        InternalCall<"OvrinEngine.MonoBehaviour::StopCoroutine_Auto(OvrinEngine.Coroutine)",
                     void(MonoBehaviour*, Coroutine*)>;
};
