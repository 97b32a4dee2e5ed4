/*
 * Implements the engine's base classes: objects, game objects, components, transforms, behaviours,
 * coroutines and resource loading. A typical member hands its arguments to the internal call of
 * the same name, and the short overloads fill in defaults on the way to a fuller one or to the
 * binding. Vectors and rotations travel by value until an INTERNAL_ step passes their address on.
 * Little state is kept on the managed side, such as an instance id, a cached game object or an
 * enumerator's index. The last part finds methods by name through the runtime's reflection and
 * invokes them for SetupCoroutine.
 */
#include "Managed/Engine/EngineAssembly.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Math/ManagedFloat.h"
#include "Managed/Engine/Canvas/RectTransform.h"

#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <cstring>
#include <string>

namespace ovrinengine
{
// The id is stored in the managed object itself, so reading it makes no internal call.
int32_t Object::GetInstanceID()
{
    return m_OvrinRuntimeReferenceData.instanceID;
}
// The same number GetInstanceID returns. Both must go on reading one field, or a hash and an id
// taken from the same object would no longer agree.
int32_t Object::GetHashCodeBody()
{
    return m_OvrinRuntimeReferenceData.instanceID;
}
// An argument that is no engine Object comes out of the cast as null, so comparing with a string,
// say, asks the binding to compare this object with null.
bool Object::EqualsBody(TavrecObjectHeader* o)
{
    return CompareBaseObjectsInternal(this, As<Object>(o));
}
TavrecString* Object::ToStringBody()
{
    return Calls::ToString::Call(this);
}
StringRef Object::get_name()
{
    return Calls::get_name::Call(this);
}
void Object::set_name(StringRef value)
{
    Calls::set_name::Call(this, value);
}
void Object::set_hideFlags(HideFlags value)
{
    Calls::set_hideFlags::Call(this, value);
}

// The operators use ManagedEquals and ManagedIsNull, while Equals and CompareBaseObjects go
// through an internal call. A change to what counts as equal has to reach both routes.
bool Object::op_EqualityBody(Ref<Object> x, Ref<Object> y)
{
    return ManagedEquals(x.Get(), y.Get());
}
bool Object::op_InequalityBody(Ref<Object> x, Ref<Object> y)
{
    return !ManagedEquals(x.Get(), y.Get());
}
// The test behind using an object as a condition. RectTransformUtility relies on it for its early
// returns.
bool Object::op_ImplicitBody(Ref<Object> exists)
{
    return !ManagedIsNull(exists.Get());
}
bool Object::CompareBaseObjectsBody(Ref<Object> lhs, Ref<Object> rhs)
{
    return CompareBaseObjectsInternal(lhs, rhs);
}
bool Object::CompareBaseObjectsInternalBody(Ref<Object> lhs, Ref<Object> rhs)
{
    return Calls::CompareBaseObjectsInternal::Call(lhs, rhs);
}

Ref<Object> Object::InstantiateBody(Ref<Object> original)
{
    // Checked before the clone so that a null original raises ArgumentException with a readable
    // message.
    CheckNullArgument(original, u"The thing you want to instantiate is null."_managed);
    return Internal_CloneSingle(original);
}
Ref<Object> Object::Internal_CloneSingleBody(Ref<Object> data)
{
    return Calls::Internal_CloneSingle::Call(data);
}
Ref<Object> Object::InstantiateBody(Ref<Object> original, Vector3 position, Quaternion rotation)
{
    CheckNullArgument(original, u"The prefab you want to instantiate is null."_managed);
    return Internal_InstantiateSingle(original, position, rotation);
}
Ref<Object> Object::Internal_InstantiateSingleBody(Ref<Object> data, Vector3 pos, Quaternion rot)
{
    return INTERNAL_CALL_Internal_InstantiateSingle(data, pos, rot);
}
// The references point at copies held by the methods further up, so the addresses are good just
// while the call runs.
Ref<Object> Object::INTERNAL_CALL_Internal_InstantiateSingleBody(Ref<Object> data, Vector3& pos, Quaternion& rot)
{
    return Calls::INTERNAL_CALL_Internal_InstantiateSingle::Call(data, &pos, &rot);
}
void Object::DontDestroyOnLoadBody(Ref<Object> target)
{
    Calls::DontDestroyOnLoad::Call(target);
}
// Tests the reference itself, not ManagedIsNull, so what passes here is anything but a plain null.
// The message is converted to UTF-8 for CreateArgument, and the temporary string lives until the
// whole throw expression ends, which keeps its c_str() pointer valid.
void Object::CheckNullArgumentBody(ObjectRef arg, StringRef message)
{
    if (arg.Get() == nullptr)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument(
            nullptr, tavrec::vm::String::ToUtf8(message.Get()).c_str()));
}

void Object::DestroyBody(Ref<Object> target, float delay)
{
    Calls::Destroy::Call(target, delay);
}
// A delay of 0 seconds, through the fuller overload.
void Object::DestroyBody(Ref<Object> target)
{
    Destroy(target, 0.0f);
}
void Object::DestroyImmediateBody(Ref<Object> target, bool allowDestroyingAssets)
{
    Calls::DestroyImmediate::Call(target, allowDestroyingAssets);
}
// Passes false, so a caller who does mean to destroy an asset has to say so through the
// two-argument overload.
void Object::DestroyImmediateBody(Ref<Object> target)
{
    DestroyImmediate(target, false);
}

ArrayRef<Object> Object::FindObjectsOfTypeBody(Ref<corlib::SystemType> type)
{
    return Calls::FindObjectsOfType::Call(type);
}
// A null array (a bad type) raises NullReferenceException.
Ref<Object> Object::FindObjectOfTypeBody(Ref<corlib::SystemType> type)
{
    ArrayRef<Object> found = FindObjectsOfType(type);
    // The first element stands for the whole result, and an empty array gives null. The search
    // still collects every match, so asking for one object costs as much as asking for all.
    return found->Length() > 0 ? found->Get(0) : nullptr;
}

void WrapperlessIcall::CtorBody() {}

// Both null: equal; otherwise a null reference counts as a null record.
bool TrackedReference::op_EqualityBody(Ref<TrackedReference> x, Ref<TrackedReference> y)
{
    if (x.Get() == nullptr && y.Get() == nullptr)
        return true;
    const void* left = x.Get() != nullptr ? x->m_Ptr.Get() : nullptr;
    const void* right = y.Get() != nullptr ? y->m_Ptr.Get() : nullptr;
    return left == right;
}
bool TrackedReference::op_InequalityBody(Ref<TrackedReference> x, Ref<TrackedReference> y)
{
    return !op_Equality(x, y);
}
// An object of another type turns into null in the cast and then compares as a null record does.
bool TrackedReference::EqualsBody(TavrecObjectHeader* o)
{
    return op_Equality(As<TrackedReference>(o), this);
}
int32_t TrackedReference::GetHashCodeBody()
{
    // Keeps the low 32 bits of the address: 0x100000010 hashes to 0x10 where pointers have 64
    // bits. Equal pointers give equal hashes, and a null pointer gives 0, but different pointers
    // may share a hash.
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(m_Ptr.Get()));
}

StringRef OvrinString::FormatBody(StringRef fmt, ArrayRef<ObjectRef> args)
{
    return corlib::FormatItems(fmt, args);
}

void GameObject::CtorBody()
{
    // Passes a null name, so the name the new object gets is up to the binding.
    Internal_CreateGameObject(this, nullptr);
}
void GameObject::CtorBody(StringRef name)
{
    Internal_CreateGameObject(this, name);
}
// The length is read before every step: the scripts an added component wakes may change the array.
void GameObject::CtorBody(StringRef name, ArrayRef<corlib::SystemType> components)
{
    // The object has to be created before the loop, because each component is added to this object
    // through its own internal call.
    Internal_CreateGameObject(this, name);
    for (int32_t i = 0; i < components->Length(); ++i)
        Internal_AddComponentWithType(components->Get(i));
}
void GameObject::Internal_CreateGameObjectBody(Ref<GameObject> mono, StringRef name)
{
    Calls::Internal_CreateGameObject::Call(mono, name);
}
Ref<Component> GameObject::AddComponent(Ref<corlib::SystemType> componentType)
{
    return Internal_AddComponentWithType(componentType);
}
Ref<Component> GameObject::Internal_AddComponentWithType(Ref<corlib::SystemType> componentType)
{
    return Calls::Internal_AddComponentWithType::Call(this, componentType);
}
int64_t GameObject::GetComponentSearchEditsBody()
{
    return Calls::GetComponentSearchEdits::Call();
}
Ref<GameObject> GameObject::get_gameObject()
{
    // Lets calling code ask a game object and a component for their game object in the same way.
    return this;
}
Ref<Transform> GameObject::get_transform()
{
    return Calls::get_transform::Call(this);
}
Ref<Rigidbody> GameObject::get_rigidbody()
{
    return Calls::get_rigidbody::Call(this);
}
Ref<Camera> GameObject::get_camera()
{
    return Calls::get_camera::Call(this);
}
Ref<Light> GameObject::get_light()
{
    return Calls::get_light::Call(this);
}
Ref<Animation> GameObject::get_animation()
{
    return Calls::get_animation::Call(this);
}
Ref<Renderer> GameObject::get_renderer()
{
    return Calls::get_renderer::Call(this);
}
Ref<AudioSource> GameObject::get_audio()
{
    return Calls::get_audio::Call(this);
}
Ref<GUIText> GameObject::get_guiText()
{
    return Calls::get_guiText::Call(this);
}
Ref<GUITexture> GameObject::get_guiTexture()
{
    return Calls::get_guiTexture::Call(this);
}
Ref<ParticleSystem> GameObject::get_particleSystem()
{
    return Calls::get_particleSystem::Call(this);
}
int32_t GameObject::get_layer()
{
    return Calls::get_layer::Call(this);
}
void GameObject::set_layer(int32_t value)
{
    Calls::set_layer::Call(this, value);
}
bool GameObject::get_activeSelf()
{
    return Calls::get_activeSelf::Call(this);
}
bool GameObject::get_activeInHierarchy()
{
    return Calls::get_activeInHierarchy::Call(this);
}
void GameObject::SetActive(bool value)
{
    Calls::SetActive::Call(this, value);
}
void GameObject::set_isStatic(bool value)
{
    Calls::set_isStatic::Call(this, value);
}
StringRef GameObject::get_tag()
{
    return Calls::get_tag::Call(this);
}
bool GameObject::CompareTag(StringRef tag)
{
    return Calls::CompareTag::Call(this, tag);
}
Ref<GameObject> GameObject::FindBody(StringRef name)
{
    return Calls::Find::Call(name);
}
Ref<Component> GameObject::GetComponent(Ref<corlib::SystemType> type)
{
    return Calls::GetComponent::Call(this, type);
}
ArrayRef<Component> GameObject::GetComponentsInternal(Ref<corlib::SystemType> type, bool isGenericTypeArray,
                                                      bool recursive, bool includeInactive, bool reverse)
{
    return Calls::GetComponentsInternal::Call(this, type, isGenericTypeArray, recursive, includeInactive,
                                              reverse);
}
// The flags ask for a recursive search that leaves inactive objects out and keeps the normal
// order. The first match is returned, or null when there is none.
Ref<Component> GameObject::GetComponentInChildren(Ref<corlib::SystemType> type)
{
    ArrayRef<Component> found = GetComponentsInternal(type, false, true, false, false);
    return found->Length() > 0 ? found->Get(0) : nullptr;
}
void GameObject::GetComponentsForListInternal(Ref<corlib::SystemType> searchType,
                                              Ref<corlib::SystemType> listElementType, bool recursive,
                                              bool includeInactive, bool reverse, ObjectRef resultList)
{
    Calls::GetComponentsForListInternal::Call(this, searchType, listElementType, recursive, includeInactive,
                                              reverse, resultList);
}
void GameObject::SendMessage(StringRef methodName, ObjectRef value, SendMessageOptions options)
{
    Calls::SendMessage::Call(this, methodName, value, options);
}
// The short overloads end in the three-argument one. Unless the caller passes options,
// RequireReceiver applies, and a missing value is sent as null.
void GameObject::SendMessage(StringRef methodName, ObjectRef value)
{
    SendMessage(methodName, value, SendMessageOptions::RequireReceiver);
}
void GameObject::SendMessage(StringRef methodName)
{
    SendMessage(methodName, nullptr, SendMessageOptions::RequireReceiver);
}
// A second argument of type SendMessageOptions selects this overload, so it is taken as the
// options and not as the value to send.
void GameObject::SendMessage(StringRef methodName, SendMessageOptions options)
{
    SendMessage(methodName, nullptr, options);
}

ArrayRef<Object> Resources::FindObjectsOfTypeAllBody(Ref<corlib::SystemType> type)
{
    return Calls::FindObjectsOfTypeAll::Call(type);
}
Ref<Object> Resources::LoadBody(StringRef path)
{
    // Object is the base of the engine's asset classes, so the type sets no limit and the path
    // alone decides.
    return Load(path, TypeObjectOf<Object>());
}
Ref<Object> Resources::LoadBody(StringRef path, Ref<corlib::SystemType> type)
{
    return Calls::Load::Call(path, type);
}
ArrayRef<Object> Resources::LoadAllBody(StringRef path)
{
    return LoadAll(path, TypeObjectOf<Object>());
}
ArrayRef<Object> Resources::LoadAllBody(StringRef path, Ref<corlib::SystemType> type)
{
    return Calls::LoadAll::Call(path, type);
}
// The type comes first and the path second, the reverse of Load.
Ref<Object> Resources::GetBuiltinResourceBody(Ref<corlib::SystemType> type, StringRef path)
{
    return Calls::GetBuiltinResource::Call(type, path);
}
Ref<AsyncOperation> Resources::UnloadUnusedAssetsBody()
{
    return Calls::UnloadUnusedAssets::Call();
}

StringRef TextAsset::get_text()
{
    return Calls::get_text::Call(this);
}
ArrayRef<uint8_t> TextAsset::get_bytes()
{
    return Calls::get_bytes::Call(this);
}
// Replaces the ToString of Object: a text asset converts to its contents.
TavrecString* TextAsset::ToStringBody()
{
    return get_text();
}

// Asks the binding each time and overwrites the cached value, a null result included. The cache
// therefore holds the answer of the latest lookup.
Ref<GameObject> Component::FindGameObject()
{
    Ref<GameObject> found = InternalGetGameObject();
    m_CachedGameObject = found;
    return found;
}
Ref<GameObject> Component::InternalGetGameObject()
{
    return Calls::InternalGetGameObject::Call(this);
}
Ref<Rigidbody> Component::get_rigidbody()
{
    return Calls::get_rigidbody::Call(this);
}
Ref<Camera> Component::get_camera()
{
    return Calls::get_camera::Call(this);
}
Ref<Light> Component::get_light()
{
    return Calls::get_light::Call(this);
}
Ref<Animation> Component::get_animation()
{
    return Calls::get_animation::Call(this);
}
Ref<Renderer> Component::get_renderer()
{
    return Calls::get_renderer::Call(this);
}
Ref<AudioSource> Component::get_audio()
{
    return Calls::get_audio::Call(this);
}
Ref<GUIText> Component::get_guiText()
{
    return Calls::get_guiText::Call(this);
}
Ref<GUITexture> Component::get_guiTexture()
{
    return Calls::get_guiTexture::Call(this);
}
Ref<Collider> Component::get_collider()
{
    return Calls::get_collider::Call(this);
}
ArrayRef<Component> Component::GetComponentsWithCorrectReturnType(Ref<corlib::SystemType> type)
{
    return Calls::GetComponentsWithCorrectReturnType::Call(this, type);
}
Ref<Component> Component::GetComponent(Ref<corlib::SystemType> type)
{
    return Calls::GetComponent::Call(this, type);
}
// Asks the game object: a component without one raises NullReferenceException here.
Ref<Component> Component::GetComponentInChildren(Ref<corlib::SystemType> type)
{
    return get_gameObject()->GetComponentInChildren(type);
}
// Fills the caller's list and returns nothing. The flags mean this object alone, without children,
// and with inactive components included, which differs from GetComponentInChildren.
void Component::GetComponents(Ref<corlib::SystemType> type, ListOf<Component> results)
{
    GetComponentsForListInternal(type, TypeObjectOf<Component>(), false, true, results);
}
// Has no reverse flag, unlike the GameObject method of the same name, so the two argument lists
// are not interchangeable.
void Component::GetComponentsForListInternal(Ref<corlib::SystemType> searchType,
                                             Ref<corlib::SystemType> listElementType, bool recursive,
                                             bool includeInactive, ObjectRef resultList)
{
    Calls::GetComponentsForListInternal::Call(this, searchType, listElementType, recursive, includeInactive,
                                              resultList);
}
void Component::SendMessage(StringRef methodName, ObjectRef value, SendMessageOptions options)
{
    Calls::SendMessage::Call(this, methodName, value, options);
}
void Component::SendMessage(StringRef methodName)
{
    SendMessage(methodName, nullptr, SendMessageOptions::RequireReceiver);
}
void Component::SendMessage(StringRef methodName, SendMessageOptions options)
{
    SendMessage(methodName, nullptr, options);
}
void Component::BroadcastMessage(StringRef methodName, ObjectRef parameter, SendMessageOptions options)
{
    Calls::BroadcastMessage::Call(this, methodName, parameter, options);
}
void Component::BroadcastMessage(StringRef methodName, SendMessageOptions options)
{
    BroadcastMessage(methodName, nullptr, options);
}

Vector3 Transform::get_lossyScale()
{
    Vector3 value{};
    INTERNAL_get_lossyScale(value);
    return value;
}
void Transform::INTERNAL_get_lossyScale(Vector3& value)
{
    Calls::INTERNAL_get_lossyScale::Call(this, &value);
}

// Getters start from a cleared value, as the stubs do.
Vector3 Transform::get_localEulerAngles()
{
    Vector3 value{};
    INTERNAL_get_localEulerAngles(value);
    return value;
}
void Transform::set_localEulerAngles(Vector3 value)
{
    // The parameter is a copy, so the binding gets an address it can use without touching the
    // caller's vector.
    INTERNAL_set_localEulerAngles(value);
}
void Transform::INTERNAL_get_localEulerAngles(Vector3& value)
{
    Calls::INTERNAL_get_localEulerAngles::Call(this, &value);
}
void Transform::INTERNAL_set_localEulerAngles(Vector3& value)
{
    Calls::INTERNAL_set_localEulerAngles::Call(this, &value);
}
Vector3 Transform::get_eulerAngles()
{
    // The quaternion helper works in radians and the property in degrees, so pi / 2 comes out as
    // 90. This is the world rotation; the local angles have an internal call of their own.
    return Vector3::op_Multiply(Quaternion::Internal_ToEulerRad(get_rotation()), kDegreesPerRadian);
}
void Transform::set_eulerAngles(Vector3 value)
{
    // The opposite conversion: 180 degrees go in as pi. The rotation is kept as a quaternion, so
    // angles read back later may be another triple for the same rotation.
    set_rotation(Quaternion::Internal_FromEulerRad(Vector3::op_Multiply(value, kRadiansPerDegree)));
}
Vector3 Transform::get_forward()
{
    // Turns the world's forward axis by this transform's world rotation. With no rotation the
    // result is (0, 0, 1).
    return Quaternion::op_Multiply(get_rotation(), Vector3::get_forward());
}
Matrix4x4 Transform::get_worldToLocalMatrix()
{
    Matrix4x4 value{};
    INTERNAL_get_worldToLocalMatrix(value);
    return value;
}
void Transform::INTERNAL_get_worldToLocalMatrix(Matrix4x4& value)
{
    Calls::INTERNAL_get_worldToLocalMatrix::Call(this, &value);
}
Matrix4x4 Transform::get_localToWorldMatrix()
{
    Matrix4x4 value{};
    INTERNAL_get_localToWorldMatrix(value);
    return value;
}
void Transform::INTERNAL_get_localToWorldMatrix(Matrix4x4& value)
{
    Calls::INTERNAL_get_localToWorldMatrix::Call(this, &value);
}

Vector3 Transform::TransformDirection(Vector3 direction)
{
    return INTERNAL_CALL_TransformDirection(this, direction);
}
Vector3 Transform::INTERNAL_CALL_TransformDirectionBody(Ref<Transform> self, Vector3& direction)
{
    return Calls::INTERNAL_CALL_TransformDirection::Call(self, &direction);
}
Vector3 Transform::InverseTransformDirection(Vector3 direction)
{
    return INTERNAL_CALL_InverseTransformDirection(this, direction);
}
Vector3 Transform::INTERNAL_CALL_InverseTransformDirectionBody(Ref<Transform> self, Vector3& direction)
{
    return Calls::INTERNAL_CALL_InverseTransformDirection::Call(self, &direction);
}
Vector3 Transform::TransformPoint(Vector3 position)
{
    return INTERNAL_CALL_TransformPoint(this, position);
}
// Builds the vector and uses the overload above, so both forms give the same result.
Vector3 Transform::TransformPoint(float x, float y, float z)
{
    return TransformPoint(Vector3{x, y, z});
}
Vector3 Transform::INTERNAL_CALL_TransformPointBody(Ref<Transform> self, Vector3& position)
{
    return Calls::INTERNAL_CALL_TransformPoint::Call(self, &position);
}
Vector3 Transform::InverseTransformPoint(Vector3 position)
{
    return INTERNAL_CALL_InverseTransformPoint(this, position);
}
Vector3 Transform::INTERNAL_CALL_InverseTransformPointBody(Ref<Transform> self, Vector3& position)
{
    return Calls::INTERNAL_CALL_InverseTransformPoint::Call(self, &position);
}

// Every value other than World counts as Self. For a transform turned 90 degrees about y,
// Translate (0, 0, 1) in Self moves it along world x, since TransformDirection first turns the
// step; in World it moves along z.
void Transform::Translate(Vector3 translation, Space relativeTo)
{
    if (relativeTo == Space::World)
        set_position(Vector3::op_Addition(get_position(), translation));
    else
        set_position(Vector3::op_Addition(get_position(), TransformDirection(translation)));
}
void Transform::Translate(Vector3 translation)
{
    Translate(translation, Space::Self);
}
void Transform::Rotate(Vector3 eulerAngles, Space relativeTo)
{
    // The angles are given in degrees and the quaternion helper expects radians.
    const Quaternion turn = Quaternion::Internal_FromEulerRad(Vector3::op_Multiply(eulerAngles, kRadiansPerDegree));
    // Multiplying on the right applies the turn about the object's own axes. In the other branch
    // the turn is wrapped as inverse(R) * turn * R and multiplied onto R, which works out to turn
    // * R, a turn about the world axes. The order of the factors decides the axes, so it must not
    // be changed.
    if (relativeTo == Space::Self)
        set_localRotation(Quaternion::op_Multiply(get_localRotation(), turn));
    else
        set_rotation(Quaternion::op_Multiply(
            get_rotation(), Quaternion::op_Multiply(Quaternion::op_Multiply(Quaternion::Inverse(get_rotation()), turn), get_rotation())));
}
void Transform::Rotate(Vector3 eulerAngles)
{
    Rotate(eulerAngles, Space::Self);
}
void Transform::LookAt(Ref<Transform> target, Vector3 worldUp)
{
    // Without a target the transform keeps its rotation and no exception is raised.
    if (Object::op_Equality(target, nullptr))
        return;
    // The target's position is taken once, at this moment. To keep facing a moving target, call
    // again after it moves.
    LookAt(target->get_position(), worldUp);
}
void Transform::LookAt(Ref<Transform> target)
{
    LookAt(target, Vector3::get_up());
}
void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    INTERNAL_CALL_LookAt(this, worldPosition, worldUp);
}
// Uses the world's up axis, as the overload with a target and no up vector does.
void Transform::LookAt(Vector3 worldPosition)
{
    LookAt(worldPosition, Vector3::get_up());
}
void Transform::INTERNAL_CALL_LookAtBody(Ref<Transform> self, Vector3& worldPosition, Vector3& worldUp)
{
    Calls::INTERNAL_CALL_LookAt::Call(self, &worldPosition, &worldUp);
}

Ref<Transform> Transform::get_parent()
{
    return get_parentInternal();
}
void Transform::set_parent(Ref<Transform> value)
{
    // The warning does not stop the change: the parent is set either way. SetParent goes straight
    // to its own binding and logs nothing, so it is the quiet route for a RectTransform.
    if (As<RectTransform>(this) != nullptr)
        Debug::LogWarning(String::New("Parent of RectTransform is being set with parent property. Consider using the SetParent "
                                      "method instead, with the worldPositionStays argument set to false. This will retain "
                                      "local orientation and scale rather than world orientation and scale, which can "
                                      "prevent common UI scaling issues."),
                          this);
    set_parentInternal(value);
}
void Transform::set_parentInternal(Ref<Transform> value)
{
    Calls::set_parentInternal::Call(this, value);
}
Ref<Transform> Transform::get_parentInternal()
{
    return Calls::get_parentInternal::Call(this);
}
void Transform::SetParent(Ref<Transform> parent, bool worldPositionStays)
{
    Calls::SetParent::Call(this, parent, worldPositionStays);
}
// Defaults to keeping the world position. Layout code that wants the local values kept has to pass
// false itself.
void Transform::SetParent(Ref<Transform> parent)
{
    SetParent(parent, true);
}
int32_t Transform::get_childCount()
{
    return Calls::get_childCount::Call(this);
}
Ref<Transform> Transform::GetChild(int32_t index)
{
    return Calls::GetChild::Call(this, index);
}
void Transform::SetAsFirstSibling()
{
    Calls::SetAsFirstSibling::Call(this);
}
Ref<corlib::IEnumerator> Transform::GetEnumerator()
{
    // Each call makes a new enumerator that holds the transform and not a list of its children, so
    // a loop sees children added or removed while it runs.
    return New<Enumerator>(this);
}
void Transform::Enumerator::CtorBody(Ref<Transform> outer)
{
    this->outer = outer;
}
bool Transform::Enumerator::MoveNextBody()
{
    // Counted afresh on each step, as the loop body may have changed the children.
    const int32_t count = outer->get_childCount();
    // Adding as unsigned avoids signed overflow, which is undefined in C++. An index of -1 becomes
    // 4294967295, and adding 1 wraps it to 0, the first child. With three children the indices 0,
    // 1 and 2 give true and 3 gives false.
    currentIndex = int32_t(uint32_t(currentIndex) + 1u); // wraps as managed arithmetic does
    return currentIndex < count;
}
ObjectRef Transform::Enumerator::get_CurrentBody()
{
    // Looks the child up on each read, so it is meant to be read after a MoveNext that returned
    // true. After a sibling change the same index can give another child.
    return outer->GetChild(currentIndex);
}
void Transform::Enumerator::ResetBody()
{
    // A second walk needs a new enumerator from GetEnumerator.
    Exception::Throw(Exception::CreateNotSupported("Transform.Enumerator cannot restart."));
}

bool Transform::get_hasChanged()
{
    return Calls::get_hasChanged::Call(this);
}
void Transform::set_hasChanged(bool value)
{
    Calls::set_hasChanged::Call(this, value);
}

bool Behaviour::get_enabled()
{
    return Calls::get_enabled::Call(this);
}
bool Behaviour::get_isActiveAndEnabled()
{
    return Calls::get_isActiveAndEnabled::Call(this);
}
void Behaviour::set_enabled(bool value)
{
    Calls::set_enabled::Call(this, value);
}

void YieldInstruction::CtorBody() {}

void Coroutine::CtorBody() {}
// Reached from the finaliser below, so it runs at a time the garbage collector chooses.
void Coroutine::ReleaseCoroutine()
{
    Calls::ReleaseCoroutine::Call(this);
}
// The release goes first; the base finaliser has nothing to do, so nothing runs after it.
void Coroutine::FinalizeBody()
{
    ReleaseCoroutine();
}

void MonoBehaviour::CtorBody()
{
    Calls::Ctor::Call(this);
}
void MonoBehaviour::Invoke(StringRef methodName, float time)
{
    Calls::Invoke::Call(this, methodName, time);
}
void MonoBehaviour::InvokeRepeating(StringRef methodName, float time, float repeatRate)
{
    Calls::InvokeRepeating::Call(this, methodName, time, repeatRate);
}
// Without a name every pending invoke of this behaviour is cancelled; the overload with a name
// limits it to that method.
void MonoBehaviour::CancelInvoke()
{
    Internal_CancelInvokeAll();
}
void MonoBehaviour::Internal_CancelInvokeAll()
{
    Calls::Internal_CancelInvokeAll::Call(this);
}
void MonoBehaviour::CancelInvoke(StringRef methodName)
{
    Calls::CancelInvoke::Call(this, methodName);
}
// Coroutines start in two ways, from an enumerator or from a method name, and each way has its own
// internal call.
Ref<Coroutine> MonoBehaviour::StartCoroutine(Ref<corlib::IEnumerator> routine)
{
    return StartCoroutine_Auto(routine);
}
Ref<Coroutine> MonoBehaviour::StartCoroutine_Auto(Ref<corlib::IEnumerator> routine)
{
    return Calls::StartCoroutine_Auto::Call(this, routine);
}
Ref<Coroutine> MonoBehaviour::StartCoroutine(StringRef methodName, ObjectRef value)
{
    return Calls::StartCoroutine::Call(this, methodName, value);
}
// Calls the binding itself with a null value and does not pass through the two-argument overload.
Ref<Coroutine> MonoBehaviour::StartCoroutine(StringRef methodName)
{
    return Calls::StartCoroutine::Call(this, methodName, nullptr);
}
void MonoBehaviour::StopCoroutine(StringRef methodName)
{
    Calls::StopCoroutine::Call(this, methodName);
}
// Pass the enumerator object that was given to StartCoroutine. Calling the iterator method again
// makes a different object, which does not identify the running coroutine.
void MonoBehaviour::StopCoroutine(Ref<corlib::IEnumerator> routine)
{
    StopCoroutineViaEnumerator_Auto(routine);
}
void MonoBehaviour::StopCoroutineViaEnumerator_Auto(Ref<corlib::IEnumerator> routine)
{
    Calls::StopCoroutineViaEnumerator_Auto::Call(this, routine);
}
void MonoBehaviour::StopCoroutine(Ref<Coroutine> routine)
{
    StopCoroutine_Auto(routine);
}
void MonoBehaviour::StopCoroutine_Auto(Ref<Coroutine> routine)
{
    Calls::StopCoroutine_Auto::Call(this, routine);
}

void ScriptableObject::CtorBody()
{
    // The static step receives this object explicitly, so the binding sets up the instance that is
    // being constructed.
    Internal_CreateScriptableObject(this);
}
void ScriptableObject::Internal_CreateScriptableObjectBody(Ref<ScriptableObject> self)
{
    Calls::Internal_CreateScriptableObject::Call(self);
}
Ref<ScriptableObject> ScriptableObject::CreateInstanceBody(StringRef className)
{
    return Calls::CreateInstance::Call(className);
}
// Takes a type where CreateInstance takes a class name; each has its own internal call.
Ref<ScriptableObject> ScriptableObject::CreateInstanceFromTypeBody(Ref<corlib::SystemType> type)
{
    return Calls::CreateInstanceFromType::Call(type);
}

void WaitForSeconds::CtorBody(float seconds)
{
    // Just stores the number: constructing the object starts no timer.
    m_Seconds = seconds;
}
void WaitForFixedUpdate::CtorBody() {}
void WaitForEndOfFrame::CtorBody() {}

bool AsyncOperation::get_isDone()
{
    return Calls::get_isDone::Call(this);
}
float AsyncOperation::get_progress()
{
    return Calls::get_progress::Call(this);
}
void AsyncOperation::InternalDestroy()
{
    Calls::InternalDestroy::Call(this);
}
// Runs when the collector finalises the object, so the moment InternalDestroy is called cannot be
// predicted.
void AsyncOperation::FinalizeBody()
{
    InternalDestroy();
}

// Loads by the stored path and type on every read and keeps no result here, so both fields must be
// set before the first read.
Ref<Object> ResourceRequest::get_asset()
{
    return Resources::Load(m_Path, m_Type);
}

namespace
{
// The method of the name on klass or its bases, static or not as asked, that takes the arguments
// given (none for a null variable), called through reflection's argument checks on target.
// System.MissingMethodException when there is none.
ObjectRef InvokeByReflection(TavrecClass* klass, TavrecObjectHeader* target, bool isStatic, StringRef name,
                             ObjectRef variable)
{
    // Checked before the conversion below, which needs a real string.
    if (name.Get() == nullptr)
        tavrec::vm::Exception::ThrowNullReference();
    const std::string methodName = tavrec::vm::String::ToUtf8(name.Get());
    // A null variable counts as no argument at all. Passing null therefore looks for a method
    // without parameters and does not match one that takes a single parameter.
    const int32_t count = variable.Get() != nullptr ? 1 : 0;
    const TavrecMethod* method = nullptr;
    // Starts at the most derived class and climbs until a match is found or there is no parent
    // left, so a method declared in a derived class wins over one of the same name in a base.
    for (TavrecClass* level = klass; method == nullptr && level != nullptr; level = tavrec::api::ClassParent(level))
    {
        // Holds the position of the method iteration, so each class needs a fresh null one;
        // reusing it would carry the position over from the previous class.
        void* cookie = nullptr;
        while (const TavrecMethod* candidate = tavrec::api::ClassNextMethod(level, &cookie))
            if (tavrec::api::MethodIsNonStatic(candidate) != isStatic &&
                tavrec::api::MethodParameterCount(candidate) == count && methodName == tavrec::api::MethodName(candidate))
            {
                // The first candidate wins. Name, parameter count and static or not are compared,
                // but not the parameter's type, so of two overloads with one parameter the one
                // listed first is taken. The break leaves the inner loop, and the outer one then
                // stops because method is set.
                method = candidate;
                break;
            }
    }
    if (method == nullptr)
    {
        // Names the class where the search began, not the last base tried: for example, Method
        // Door.Open with 1 parameter(s) not found.
        const std::string message = "Method " + std::string(tavrec::api::ClassName(klass)) + "." + methodName + " with " +
                                    std::to_string(count) + " parameter(s) not found.";
        tavrec::api::ExceptionThrow(tavrec::vm::Exception::CreateMissingMethod(message.c_str()));
    }
    // The array has one slot even when no argument is passed; count tells the invoke how many to
    // use.
    TavrecObjectHeader* arguments[1] = {variable.Get()};
    TavrecException* exception = nullptr;
    // An exception from the invoked method comes back through the last argument and is thrown
    // again below. Without that step the caller would take a failed call for one that returned
    // normally.
    TavrecObjectHeader* result = tavrec::api::RuntimeInvokeBoxedArgs(method, target, arguments, count, &exception);
    if (exception != nullptr)
        tavrec::api::ExceptionThrow(exception);
    return result;
}
}

ObjectRef SetupCoroutine::InvokeMemberBody(ObjectRef behaviour, StringRef name, ObjectRef variable)
{
    // The object's class is read next, so null has to be caught first.
    if (behaviour.Get() == nullptr)
        tavrec::vm::Exception::ThrowNullReference();
    // The search starts at the object's runtime class, so methods of the most derived script class
    // are found even if the caller knows just a base type.
    return InvokeByReflection(tavrec::api::ObjectClass(behaviour), behaviour, false, name, variable);
}

ObjectRef SetupCoroutine::InvokeStaticBody(Ref<corlib::SystemType> klass, StringRef name, ObjectRef variable)
{
    if (klass.Get() == nullptr)
        tavrec::vm::Exception::ThrowNullReference();
    // There is no target object for a static method; the type supplies the class in which the
    // search begins.
    return InvokeByReflection(tavrec::api::ClassFromSystemType(klass), nullptr, true, name, variable);
}
}
