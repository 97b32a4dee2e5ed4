#pragma once
// MonoBehaviour: the component that carries a script. It refers to its script asset, shares its
// class's script cache and holds the script instance (its managed wrapper), and delivers the
// script's messages in lifecycle order: Awake, OnEnable, Start, the per-frame updates, engine
// messages, OnDisable and OnDestroy. It also drives the script's coroutines and delayed invokes.
//
// Every message sequence re-tests after each script call that the instance is still bound (its
// wrapper still points to this behaviour): a script that destroys its behaviour stops the rest.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/ComponentSearchEdits.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MonoScript;
class PPtrRemapTransfer;
class GUIObjectState;
class Camera;
class Coroutine;
struct AudioFilterUnit;
struct ImageFilter;
struct ScriptAudioFilter;
struct MonoScriptCache;
struct ScriptingClass;
struct ScriptingObject;
struct TavrecClass;
struct TavrecObjectHeader;
struct TavrecMethod;
struct TavrecException;

class MonoBehaviour : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour, 114)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    MonoBehaviour(MemoryLabel label, ObjectCreationMode mode);
    // Releases the instance and stops every coroutine.
    ~MonoBehaviour() override;

    // The behaviour's script ("m_Script"); 0 when it has none.
    int32_t GetScriptInstanceID() const { return m_ScriptInstanceID; }
    void SetScriptInstanceID(int32_t instanceID)
    {
        m_ScriptInstanceID = instanceID;
        NoteComponentSearchEdit();
    }
    // The script asset, when the reference resolves.
    MonoScript* GetScript() const;

    // The class of the script asset's cache record; without an asset, the instance's class.
    ScriptingClass* GetScriptClass() const;
    // The class the script instance was made of; null without an instance.
    ScriptingClass* GetInstanceClass() const { return m_InstanceClass; }
    // Sets the script asset and binds an instance of its class (this runs script code). The same
    // script again only checks that it is present.
    void SetScript(MonoScript* script);
    // Binds an instance of the class, through its script asset when the manager knows one: a new
    // one, or the given instance of that class (whose constructor is running already).
    void SetScriptClassAndInstance(ScriptingClass* klass, TavrecObjectHeader* existingInstance = nullptr);
    // The source's script asset when it resolves, else the source's class.
    static void ReloadScript(MonoBehaviour& target, MonoBehaviour& source);
    // A clone's script fields straight from its source's instance, as the stream would leave them
    // (CopyScriptInstance): false, with nothing changed, unless both are bound to instances of the
    // one class of the same script and that copy serves its fields.
    bool CopyClonedScriptFields(MonoBehaviour& source, PPtrRemapTransfer& remap);

    // The class name of the script (from the asset, else from the instance).
    std::string GetScriptClassNameString() const;
    // Namespace, a dot and the class name of the script's class (the class name alone without a
    // namespace); without a known class, the script asset's full name.
    std::string GetScriptFullName() const;

    // The script instance (the behaviour's wrapper); null without one.
    ScriptingObject* GetInstance() const { return GetCachedScriptObject(); }
    // The instance exists and still points to this behaviour.
    bool IsInstanceBound() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // The method of a message slot (MonoScriptCache.h); null when the script has none.
    const TavrecMethod* GetMethod(int slot) const;
    // Any instance method of the script's class or its bases by name; null when none.
    const TavrecMethod* FindScriptMethod(const char* name) const;
    // Enabled and its game object active in the hierarchy.
    bool IsActiveAndEnabled() const { return GetEnabled() && IsActiveInHierarchy(); }
    bool IsAwakeCalled() const { return m_AwakeCalled; }

    // Lifecycle, as the object model and the behaviour managers call it.
    void AfterLoad(int mode) override;
    // The game object stopped being active: every coroutine stops, then the lists are left.
    void Deactivate(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    // Destruction has begun: OnDisable (scriptable-object scripts) and OnDestroy.
    void PrepareForGameObjectDestroy() override;
    bool IsDestroying() const { return m_IsDestroying; }
    // Runs Main, then Start (each as a coroutine when it returns one), once.
    void CallStartIfNeeded();

    // Calls the method on the instance (log context this behaviour); false when it threw.
    bool CallMethodChecked(const TavrecMethod* method);
    // Calls the method with no argument or with one (null: none), converting a number to the
    // parameter's number type (to an integer toward zero, saturating; NaN gives 0). A parameter
    // count that does not fit is logged and nothing is called; an argument the engine cannot pass
    // itself goes with the call to the managed SetupCoroutine.InvokeMember, which resolves the
    // method and checks the argument as reflection does. The exception, unlogged, in *exception.
    TavrecObjectHeader* CallMethodByName(const TavrecMethod* method, TavrecObjectHeader* argument, TavrecException** exception);
    // As CallMethodByName, logging the exception; a returned enumerator runs as a coroutine, whose
    // record is answered (else null).
    Coroutine* CallMethodOrStartCoroutine(const TavrecMethod* method, TavrecObjectHeader* argument);
    // Starts a coroutine when the method's declared return type is IEnumerator; else null.
    Coroutine* StartCoroutineIfEnumerator(const TavrecMethod* method, TavrecObjectHeader* result);

    // Coroutines (the managed API's native halves).
    Coroutine* StartCoroutineByName(const char* name, TavrecObjectHeader* argument);
    Coroutine* StartCoroutineFromEnumerator(TavrecObjectHeader* enumerator);
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(TavrecObjectHeader* enumerator);
    void StopCoroutineRecord(Coroutine* record);
    void StopAllCoroutines();
    // The coroutine list: Coroutine appends and unlinks itself.
    std::vector<Coroutine*>& CoroutineList() { return m_Coroutines; }

    // Delayed invokes by method name (the first parameterless method of the name, static or not).
    // A repeat rate that is neither 0 nor above 0.00001 (NaN, negative, tiny) is refused: false.
    bool InvokeDelayed(const char* methodName, float time, float repeatRate);
    void CancelInvoke(const char* methodName); // null: every invoke of this behaviour
    // The first parameterless method of the name in the class or its bases, static or not, called
    // with exception logging; a missing one is ignored.
    void CallParameterlessMethodByName(const char* methodName);

    // The engine messages the script takes that its game object's mask announces: 1 OnCollisionStay,
    // 2 OnCollisionEnter or OnCollisionExit, 0x10 OnWillRenderObject, 0x40 OnAnimatorMove, 0x80
    // OnAnimatorIK, 0x100 any 2D collision message; 0 without an instance.
    uint32_t GetSupportedMessages() override;

    // The render manager's call for its OnRenderObject list: Start first when due, then
    // OnRenderObject while the game object is active.
    void CallOnRenderObject();
    // One OnGUI call for the GUI manager's current event, Start first when due: 1 when the event
    // was used, 0 otherwise (no OnGUI, an exception). The GUI's managed begin and end run around
    // it when the engine API has them; an exception the GUI's end does not take is logged.
    int DoGUI(int layoutType, int skinMode);
    // 0: the GUI manager gives this behaviour no layout pass.
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    // The control IDs of this behaviour's OnGUI, made on first need and kept for its life.
    GUIObjectState& GetOrCreateGUIObjectState();
    void SetUseGUILayout(bool value) { m_UseGUILayout = value; }

    // The audio hook: the script's custom filter (made by the audio module for an active behaviour
    // with OnAudioFilterRead, owned here) and its unit; null without audio module or filter.
    AudioFilterUnit* GetOrCreateAudioFilter();
    void SetAudioFilterBypass(bool bypass);
    void* QueryAudioFilter();
    // The filter's processing: OnAudioFilterRead with the interleaved samples as a float array (read
    // back into samples afterwards) and the channel count. False when nothing was called or it threw.
    bool CallOnAudioFilterRead(float* samples, int sampleCount, int channels);
    // OnAudioFilterRead on a float array the caller holds (the audio layer's scratch arrays), on the
    // calling thread. False when nothing ran (no method or no script object); *threw tells whether
    // it threw, in which case the exception is logged once without context and once with this one.
    bool InvokeOnAudioFilterRead(ScriptingObject* data, int channels, bool* threw);

    // Engine messages: the registry's default handler for class 114 and its can-handle test.
    static void HandleEngineMessage(Object* receiver, int messageID, struct MessageData& data);
    static int CanHandleEngineMessage(Object* receiver, int messageID, struct MessageData& data);

private:
    void CallAwake();
    TavrecObjectHeader* InvokeMemberFallback(const TavrecMethod* method, TavrecObjectHeader* argument, TavrecException** exception);
    // The camera on the game object (exact class), null without one.
    Camera* FindCamera() const;
    ImageFilter MakeImageFilter() const;
    static void RenderImageFilter(Behaviour& behaviour, Object* source, Object* destination);
    static constexpr int kUpdateSlotCount = 3; // slots 0 to 2: Update, LateUpdate, FixedUpdate
    void CallUpdateMethod(int slot);
    BehaviourListNode& UpdateNodeOf(int slot);
    // After Start, the passes call the slot's cached method on the instance straight from their
    // arrays (through its direct entry when it has one); before it (or unbound), the default call,
    // which runs Start first.
    BehaviourUpdateCall UpdateCallOf(int slot) const;
    // Installs UpdateCallOf in each list the behaviour is in: after Start and whenever the instance
    // or the cached methods change.
    void RefreshUpdateCalls();
    // Takes over the holder's share of a retained record (BuildAndRetain), releasing the old one.
    void HoldScriptCache(MonoScriptCache* cache);
    // Release the instance and the cache, build the class's cache and bind a new instance.
    void CreateScriptInstance(ScriptingClass* klass, MonoScript* script, TavrecObjectHeader* existingInstance);
    void RebuildScriptInstance(ScriptingClass* klass, TavrecObjectHeader* existingInstance = nullptr);
    void BindScriptInstance(ScriptingObject* wrapper);
    void ReleaseScriptInstance();
    void CheckScriptPresent();

    BehaviourListNode m_UpdateNode;
    // The cache record's Update, LateUpdate and FixedUpdate (by slot), kept while it is held.
    const TavrecMethod* m_UpdateMethods[kUpdateSlotCount] = {};
    bool m_StartCalled = false;
    bool m_AwakeCalled = false;
    bool m_IsDestroying = false;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    int32_t m_ScriptInstanceID = 0;
    ScriptingClass* m_InstanceClass = nullptr;
    MonoScriptCache* m_ScriptCache = nullptr;
    std::string m_Name;
    std::vector<Coroutine*> m_Coroutines;
    ListNode<Behaviour> m_GUINode;
    ListNode<Behaviour> m_RenderObjectNode;
    ScriptAudioFilter* m_AudioFilter = nullptr;
    bool m_UseGUILayout = true;
    std::unique_ptr<GUIObjectState> m_GUIObjectState;
    // The instance ID the automatic layout keeps a cache under, once OnGUI ran with layout; 0 before.
    int32_t m_GUILayoutCacheID = 0;
};

// Where the script's serialized fields join a MonoBehaviour's transfer: script field serialization
// fills it; until then it transfers nothing. Called only with a bound instance.
template <class TransferFunction>
void TransferScriptFields(MonoBehaviour& behaviour, TransferFunction& transfer);

// A float or double argument for an integer parameter: toward zero, out-of-range values clamped to
// the int32 range and NaN giving 0 (a plain conversion would be undefined there).
int32_t SaturatingFloatToInt(double value);

// The engine core tests script behaviours against this class ID.
static_assert(MonoBehaviour::kClassID == kMonoBehaviourClassID);

void RegisterClassCallbacks_MonoBehaviour();
