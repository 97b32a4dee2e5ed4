#pragma once
// Script classes for the field-serialization tests, written in the managed-code form: stand-ins
// for the engine's managed API (Object, MonoBehaviour, the math types, the attributes and the
// callback interface) and one script class with a field of every row of the selection table.

#include "Managed/Engine/AnimationCurve.h"
#include "Managed/Engine/GUIStyle.h"
#include "Managed/Engine/Gradient.h"
#include "Managed/Engine/RectOffset.h"
#include "Runtime/Mono/Serialization/ScriptSerializationEnvironment.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/Collections.h"
#include "libtavrec/vm/corlib/Reflection.h"

#include <cstdint>
#include <type_traits>

namespace scripttest
{
using namespace tavrec::vm;
using tavrec::vm::corlib::List;

ManagedAssembly& ScriptTestAssembly();

// The engine's Object: its wrapper data is the instance ID of the engine object.
struct EngineObject : ManagedObject
{
    TAVREC_FIELDS(EngineObject, (int32_t) instanceID);
};
struct MonoBehaviour : EngineObject
{
    TAVREC_FIELDS(MonoBehaviour);
};
struct ScriptableObject : EngineObject
{
    TAVREC_FIELDS(ScriptableObject);
};
struct Texture2D : EngineObject
{
    TAVREC_FIELDS(Texture2D);
};
struct Material : EngineObject
{
    TAVREC_FIELDS(Material);
};

struct SerializeField : corlib::Attribute
{
    TAVREC_FIELDS(SerializeField);
};
struct SerializePrivateVariables : corlib::Attribute
{
    TAVREC_FIELDS(SerializePrivateVariables);
};
struct ISerializationCallbackReceiver : Interface<ISerializationCallbackReceiver>
{
    TAVREC_INTERFACE(ISerializationCallbackReceiver);
    TAVREC_ABSTRACT(void, OnBeforeSerialize);
    TAVREC_ABSTRACT(void, OnAfterDeserialize);
};

struct Vector2
{
    TAVREC_STRUCT_FIELDS(Vector2, (float) x, (float) y);
};
struct Vector3
{
    TAVREC_STRUCT_FIELDS(Vector3, (float) x, (float) y, (float) z);
};
struct Vector4
{
    TAVREC_STRUCT_FIELDS(Vector4, (float) x, (float) y, (float) z, (float) w);
};
struct Rect
{
    TAVREC_STRUCT_FIELDS(Rect, (float) x, (float) y, (float) width, (float) height);
};
struct Quaternion
{
    TAVREC_STRUCT_FIELDS(Quaternion, (float) x, (float) y, (float) z, (float) w);
};
// Column by column, as the engine's matrix.
struct Matrix4x4
{
    TAVREC_STRUCT_FIELDS(Matrix4x4, (float) m00, (float) m10, (float) m20, (float) m30, (float) m01, (float) m11, (float) m21, (float) m31,
                         (float) m02, (float) m12, (float) m22, (float) m32, (float) m03, (float) m13, (float) m23, (float) m33);
};
struct Bounds
{
    TAVREC_STRUCT_FIELDS(Bounds, (Vector3) center, (Vector3) extents);
};
struct Color
{
    TAVREC_STRUCT_FIELDS(Color, (float) r, (float) g, (float) b, (float) a);
};
struct Color32
{
    TAVREC_STRUCT_FIELDS(Color32, (uint8_t) r, (uint8_t) g, (uint8_t) b, (uint8_t) a);
};
struct LayerMask
{
    TAVREC_STRUCT_FIELDS(LayerMask, (int32_t) mask);
};

enum class ByteKind : uint8_t
{
    Low = 1,
    High = 200,
};
enum class IntKind : int32_t
{
    First = 1,
    Far = 100000,
};
enum class LongKind : int64_t
{
    Huge = 1,
};

// A serializable class and struct of the script assembly.
struct Stats : ManagedObject
{
    TAVREC_FIELDS(Stats, (float) speed, (int32_t) level, (Ref<Texture2D>) icon);
    TAVREC_CONSTRUCTOR();
};
struct Spot
{
    TAVREC_STRUCT_FIELDS(Spot, (int32_t) x, (uint8_t) tag);
};
// Not serializable (no Serializable attribute): fields of it get no command.
struct Plain : ManagedObject
{
    TAVREC_FIELDS(Plain, (int32_t) value);
};
TAVREC_DELEGATE(Notify, void, int32_t value);

// A field of every row of the selection table, the array and List forms, and the fields that are
// skipped (see the describe function for their access and attribute bits).
struct Everything : MonoBehaviour, ISerializationCallbackReceiver
{
    TAVREC_FIELDS(Everything,
                  // rows 1 to 12
                  (bool) flag, (uint8_t) byteValue, (int8_t) sbyteValue, (int32_t) intValue, (float) floatValue, (double) doubleValue,
                  (Ref<TavrecString>) text,
                  // rows 13 to 22
                  (Vector3) position, (Vector2) offset, (Vector4) tint4, (Rect) area, (Quaternion) rotation, (Matrix4x4) matrix,
                  (Bounds) bounds, (Color) color, (Color32) color32, (LayerMask) mask,
                  // row 24: enums
                  (ByteKind) byteKind, (IntKind) intKind, (LongKind) longKind,
                  // row 29: engine objects and script objects
                  (Ref<Texture2D>) texture, (Ref<Everything>) partner,
                  // nested class and struct
                  (Ref<Stats>) stats, (Spot) spot,
                  // arrays of every element type
                  (Ref<ArrayOf<bool>>) flags, (Ref<ArrayOf<uint8_t>>) bytes, (Ref<ArrayOf<int8_t>>) sbytes, (Ref<ArrayOf<int32_t>>) ints,
                  (Ref<ArrayOf<float>>) floats, (Ref<ArrayOf<double>>) doubles, (Ref<ArrayOf<Ref<TavrecString>>>) texts,
                  (Ref<ArrayOf<Vector3>>) positions, (Ref<ArrayOf<Vector2>>) offsets, (Ref<ArrayOf<Vector4>>) tints4,
                  (Ref<ArrayOf<Rect>>) areas, (Ref<ArrayOf<Quaternion>>) rotations, (Ref<ArrayOf<Matrix4x4>>) matrices,
                  (Ref<ArrayOf<Bounds>>) boundsList, (Ref<ArrayOf<Color>>) colors, (Ref<ArrayOf<Color32>>) colors32,
                  (Ref<ArrayOf<LayerMask>>) masks, (Ref<ArrayOf<ByteKind>>) byteKinds, (Ref<ArrayOf<IntKind>>) intKinds,
                  (Ref<ArrayOf<Ref<Texture2D>>>) textures, (Ref<ArrayOf<Ref<Stats>>>) statsArray, (Ref<ArrayOf<Spot>>) spots,
                  // Lists
                  (Ref<List<int32_t>>) intList, (Ref<List<int16_t>>) shortList, (Ref<List<uint16_t>>) ushortList,
                  (Ref<List<Ref<TavrecString>>>) textList, (Ref<List<Ref<Texture2D>>>) textureList, (Ref<List<Ref<Stats>>>) statsList,
                  // rows 25 to 28: engine values with a native object behind them, single and as array or List
                  (Ref<ovrinengine::AnimationCurve>) curve, (Ref<ovrinengine::Gradient>) gradient, (Ref<ovrinengine::RectOffset>) padding,
                  (Ref<ovrinengine::GUIStyle>) style, (Ref<ArrayOf<Ref<ovrinengine::RectOffset>>>) paddings,
                  (Ref<List<Ref<ovrinengine::GUIStyle>>>) styles,
                  // serialized though private: it carries SerializeField
                  (int32_t) marked,
                  // skipped: private, static-flagged, init-only, not-serialized, short/char/uint/long/ulong, short array,
                  // delegate, non-serializable class, dotted name
                  (int32_t) hidden, (int32_t) initOnly, (int32_t) notSerialized, (int16_t) shortValue, (char16_t) charValue,
                  (uint32_t) uintValue, (int64_t) longValue, (uint64_t) ulongValue, (Ref<ArrayOf<int16_t>>) shorts,
                  (Ref<Notify>) notify, (Ref<Plain>) plain,
                  // callback counters (not serialized)
                  (int32_t) beforeCount, (int32_t) afterCount);
    TAVREC_STATICS((int32_t) instances);
    TAVREC_INTERFACES(ISerializationCallbackReceiver);
    TAVREC_IMPLEMENT(ISerializationCallbackReceiver, OnBeforeSerialize);
    TAVREC_IMPLEMENT(ISerializationCallbackReceiver, OnAfterDeserialize);
};

// A base script class and a derived one: the base's fields come first.
struct BaseScript : MonoBehaviour
{
    TAVREC_FIELDS(BaseScript, (int32_t) baseValue);
};
struct DerivedScript : BaseScript
{
    TAVREC_FIELDS(DerivedScript, (int32_t) ownValue, (Ref<Texture2D>) texture);
};

// A chain of nested classes: Link<N>'s fields are at depth N + 1, so those of Link<7> that are
// class- or array-typed are past the depth limit.
template <int N>
struct Link : ManagedObject
{
    using Next = std::conditional_t<(N < 8), Link<N + 1>, ManagedObject>;
    TAVREC_FIELDS(Link, (int32_t) value, (Ref<Next>) next, (Ref<ArrayOf<int32_t>>) values);
};
struct Chain : MonoBehaviour
{
    TAVREC_FIELDS(Chain, (Ref<Link<0>>) first);
};

// A few arrays and a List, for the conversion rules.
struct Holder : MonoBehaviour
{
    TAVREC_FIELDS(Holder, (Ref<List<int32_t>>) values, (Ref<ArrayOf<Ref<TavrecString>>>) texts, (Ref<ArrayOf<Ref<Stats>>>) stats,
                  (Ref<ArrayOf<Spot>>) spots, (Ref<TavrecString>) name);
};

// The engine value types with a native object behind them.
struct Curves : MonoBehaviour
{
    TAVREC_FIELDS(Curves, (Ref<ovrinengine::AnimationCurve>) curve, (Ref<ovrinengine::Gradient>) gradient,
                  (Ref<ArrayOf<Ref<ovrinengine::AnimationCurve>>>) curves, (Ref<List<Ref<ovrinengine::Gradient>>>) gradients);
};
// GUI styles and offsets, single and in an array and a List.
struct Styles : MonoBehaviour
{
    TAVREC_FIELDS(Styles, (Ref<ovrinengine::RectOffset>) padding, (Ref<ovrinengine::GUIStyle>) style,
                  (Ref<ArrayOf<Ref<ovrinengine::GUIStyle>>>) styleArray, (Ref<List<Ref<ovrinengine::RectOffset>>>) paddings);
};

// One script class as an older build declared it and as it is now: fields moved, removed, added
// (with a constructor value) and retyped, a byte array widened to ints, a nested class kept.
struct OldLayout : MonoBehaviour
{
    TAVREC_FIELDS(OldLayout, (int32_t) hp, (float) speed, (Ref<TavrecString>) title, (int32_t) removed, (Ref<ArrayOf<uint8_t>>) levels,
                  (Ref<Stats>) stats, (bool) armed, (Ref<Texture2D>) icon);
};
struct NewLayout : MonoBehaviour
{
    TAVREC_FIELDS(NewLayout, (Ref<TavrecString>) title, (float) hp, (int32_t) speed, (int32_t) added, (Ref<ArrayOf<int32_t>>) levels,
                  (Ref<Stats>) stats, (int32_t) armed, (Ref<Material>) icon);
    TAVREC_CONSTRUCTOR();
};

// An engine object class whose name is far longer than any fixed buffer, and a field of it.
struct LongNamed : EngineObject
{
    TAVREC_FIELDS(LongNamed);
};
extern const char* const kLongClassName;
struct LongNameHolder : MonoBehaviour
{
    TAVREC_FIELDS(LongNameHolder, (Ref<LongNamed>) target);
};

// One float array, for the benchmark and the bound checks.
struct FloatHolder : MonoBehaviour
{
    TAVREC_FIELDS(FloatHolder, (Ref<ArrayOf<float>>) values);
};

// The classes of this assembly as the serializer sees them.
ScriptSerializationClasses TestSerializationClasses();
// Installs the classes and wrapper lookups over a table of test wrappers (instance ID → wrapper).
void InstallTestScriptSerialization();
// A wrapper of the class registered under the instance ID (replacing any before).
EngineObject* RegisterTestWrapper(TavrecClass* klass, int32_t instanceID);
// Forgets the wrapper: the engine object is gone, lookups answer null.
void ForgetTestWrapper(int32_t instanceID);
void ForgetAllTestWrappers();
}
