// iTween's C++-only members (iTween.tav).
public:
// Hash over C++ arguments, as a compiled call with its arguments listed builds the array: each
// value boxed (numbers, vectors and ease types as they are, C strings as managed strings).
template <class... Arguments>
static ::tavrec::vm::Ref<::tavrec::vm::corlib::Hashtable> HashOf(Arguments... arguments)
{
    auto array = ::tavrec::vm::ArrayOf<::tavrec::vm::ObjectRef>::New(static_cast<int32_t>(sizeof...(Arguments)));
    int32_t at = 0;
    ((array->Data()[at++] = BoxArgument(arguments)), ...);
    return Hash(array);
}
static ::tavrec::vm::ObjectRef BoxArgument(const char* text);
static ::tavrec::vm::ObjectRef BoxArgument(::tavrec::vm::ObjectRef value) { return value; }
static ::tavrec::vm::ObjectRef BoxArgument(::tavrec::vm::StringRef text) { return text; }
template <class Value>
static ::tavrec::vm::ObjectRef BoxArgument(Value value)
{
    return ::tavrec::vm::Object::BoxValue(::tavrec::vm::ManagedClassOf<Value>(), &value);
}

private:
// A tween of the kind on target from the hash, or null after an error naming the call.
static iTween* Make(const char* call, ::tavrec::vm::Ref<::ovrinengine::GameObject> target,
                    ::tavrec::vm::Ref<::tavrec::vm::corlib::Hashtable> args, Kind kind);
// Past the delay: records where it starts and ends the others of its kind on the object.
void Begin();
// Puts the object (or the value) at the share of the way; false when that destroyed the tween.
bool Apply(float share);
// A running move's frame that stays short of its end, most of them; false, with nothing changed,
// for any other frame.
bool MoveOn(float deltaTime);
// The frame's update with the frame's time.
void Step(float deltaTime);
// The update pass's runs of adjacent tweens (iTween.cpp).
friend struct iTweenRuns;
