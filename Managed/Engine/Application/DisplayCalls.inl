// The internal calls of OvrinEngine.Display (InternalCall.h); the native display crosses as its
// address.
struct Calls
{
    using GetSystemExtImpl = InternalCall<"OvrinEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
                                          void(intptr_t, int32_t*, int32_t*)>;
    using GetRenderingExtImpl =
        InternalCall<"OvrinEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
                     void(intptr_t, int32_t*, int32_t*)>;
    using GetRenderingBuffersImpl =
        InternalCall<"OvrinEngine.Display::GetRenderingBuffersImpl(System.IntPtr,OvrinEngine.RenderBuffer&,OvrinEngine.RenderBuffer&)",
                     void(intptr_t, RenderBuffer*, RenderBuffer*)>;
    using SetRenderingResolutionImpl =
        InternalCall<"OvrinEngine.Display::SetRenderingResolutionImpl(System.IntPtr,System.Int32,System.Int32)",
                     void(intptr_t, int32_t, int32_t)>;
    using ActivateDisplayImpl = InternalCall<"OvrinEngine.Display::ActivateDisplayImpl(System.IntPtr)", void(intptr_t)>;
};
