// UIMethod's C++-only members (UIMethod.tav).
public:
// The first T on the transform or one of its parents; null when none (or for no transform).
template <class T> static ::tavrec::vm::Ref<T> FindInParents(::tavrec::vm::Ref<::ovrinengine::Transform> trans)
{
    return ::uikit::FindInParents<T>(trans);
}
