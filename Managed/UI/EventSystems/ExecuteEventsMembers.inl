// ExecuteEvents's generic operations (ExecuteEvents.tav), over a handler interface T or a record
// type R; their bodies are in ExecuteEvents.h.
public:
template <class T> static bool Execute(GameObject* target, BaseEventData* eventData, EventFunction<tavrec::vm::Ref<T>>* functor);
template <class T> static tavrec::vm::Ref<GameObject> ExecuteHierarchy(GameObject* root, BaseEventData* eventData,
                                                                         EventFunction<tavrec::vm::Ref<T>>* callbackFunction);
template <class T> static tavrec::vm::Ref<GameObject> GetEventHandler(GameObject* root);
template <class T> static bool CanHandleEvent(GameObject* go);
template <class R> static tavrec::vm::Ref<R> ValidateEventData(BaseEventData* data);

private:
template <class T> static void GetEventList(GameObject* go, tavrec::vm::corlib::List<tavrec::vm::Ref<IEventSystemHandler>>* results);
template <class T> static bool ShouldSendToComponent(Component* component);
