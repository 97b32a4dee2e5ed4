/*
 * Collects canvas elements that need a layout or graphic rebuild and runs both queues when
 * canvases are about to render. The static entry points share one instance, created on first use.
 * PerformUpdate purges both queues, sorts the layout queue by depth and takes it through its
 * stages, then does the graphic queue. A flag is up while its queue is being worked on; during
 * that time removal from the queue is logged and refused, and so is adding to the graphic queue.
 */
#include "Managed/UI/Graphics/CanvasUpdateRegistry.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Debug.tav.h"
#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/UI/Utility/IndexedSet.h"
#include "libtavrec/vm/Exception.h"

namespace ovrinengine::ui
{
using tavrec::vm::Ref;
using tavrec::vm::StringRef;
namespace corlib = tavrec::vm::corlib;

namespace
{
// Goes through void*, so the address is not adjusted. This holds only as long as an interface
// pointer and its object share one address.
TavrecObjectHeader* ObjectOfElement(ICanvasElement* element)
{
    return reinterpret_cast<TavrecObjectHeader*>(static_cast<void*>(element));
}

// The element's text form in a message; a null element reads as empty, as in a formatted text.
TavrecString* TextOfElement(ICanvasElement* element)
{
    return element == nullptr ? nullptr : static_cast<tavrec::vm::ManagedObject*>(ObjectOfElement(element))->ToString();
}

// The element's transform as the context of a report, or none when even that fails.
Ref<Object> ContextOfElement(ICanvasElement* element)
{
    if (element == nullptr)
        return nullptr;
    try
    {
        return Ref<Object>(element->get_transform().Get());
    }
    catch (const TavrecExceptionWrapper&)
    {
        return nullptr;
    }
}

// A purge that runs into an element's own exception is logged and the frame goes on.
void PurgeLogged(Ref<collections::IndexedSet<Ref<ICanvasElement>>> queue, Ref<corlib::Predicate<Ref<ICanvasElement>>> purge)
{
    try
    {
        queue->RemoveAll(purge);
    }
    catch (const TavrecExceptionWrapper& error)
    {
        Debug::LogException(error.GetException());
    }
}

void LogRemovalInsideLoop(ICanvasElement* element)
{
    Debug::LogError(corlib::Concat({u"Trying to remove "_managed, TextOfElement(element),
                                    u" from rebuild list while we are already inside a rebuild loop. This is not supported."_managed}));
}
}

void CanvasUpdateRegistry::StaticCtorBody()
{
    // Both delegates are made once and reused, so an update need not create them again.
    s_SortLayoutFunction = corlib::Comparison<Ref<ICanvasElement>>::New<&CanvasUpdateRegistry::SortLayoutList>();
    s_PurgeFunction = corlib::Predicate<Ref<ICanvasElement>>::New<&CanvasUpdateRegistry::ShouldPurge>();
}

void CanvasUpdateRegistry::CtorBody()
{
    // Creating the instance is what starts the updates: PerformUpdate is not called before
    // something has used get_instance.
    Canvas::add_willRenderCanvases(Canvas::WillRenderCanvases::New<&CanvasUpdateRegistry::PerformUpdate>(this));
}

Ref<CanvasUpdateRegistry> CanvasUpdateRegistry::get_instance()
{
    // Even a mere question such as IsRebuildingLayoutBody creates the registry if there is none
    // yet.
    if (s_Instance.Get() == nullptr)
        s_Instance = tavrec::vm::New<CanvasUpdateRegistry>();
    return s_Instance;
}

void CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuildBody(Ref<ICanvasElement> element)
{
    // Not refused during a layout rebuild, unlike the graphic queue. RunStages reads the count at
    // each step, so an element added in mid-loop can still be reached, though unsorted and without
    // the stages already past; Clear then drops it with the rest.
    get_instance()->m_LayoutRebuildQueue->Add(element);
}

void CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuildBody(Ref<ICanvasElement> element)
{
    get_instance()->InternalRegisterCanvasElementForGraphicRebuild(element);
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuildBody(Ref<ICanvasElement> element)
{
    Ref<CanvasUpdateRegistry> registry = get_instance();
    // The queues refuse separately: during the layout loop the first call is logged and does
    // nothing, while the second still removes the element.
    registry->InternalUnRegisterCanvasElementForLayoutRebuild(element);
    registry->InternalUnRegisterCanvasElementForGraphicRebuild(element);
}

bool CanvasUpdateRegistry::IsRebuildingLayoutBody()
{
    return get_instance()->m_PerformingLayoutUpdate;
}

bool CanvasUpdateRegistry::IsRebuildingGraphicsBody()
{
    return get_instance()->m_PerformingGraphicUpdate;
}

void CanvasUpdateRegistry::InternalRegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element)
{
    if (m_PerformingGraphicUpdate)
    {
        Debug::LogError(corlib::Concat({u"Trying to add "_managed, TextOfElement(element.Get()),
                                        u" for graphic rebuild while we are already inside a graphic rebuild loop. This is not supported."_managed}));
        return;
    }
    m_GraphicRebuildQueue->Add(element);
}

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement> element)
{
    // A removal here could change which element the index in RunStages points to, and one could be
    // skipped.
    if (m_PerformingLayoutUpdate)
    {
        LogRemovalInsideLoop(element.Get());
        return;
    }
    m_LayoutRebuildQueue->Remove(element);
}

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement> element)
{
    if (m_PerformingGraphicUpdate)
    {
        LogRemovalInsideLoop(element.Get());
        return;
    }
    m_GraphicRebuildQueue->Remove(element);
}

bool CanvasUpdateRegistry::ObjectValidForUpdate(Ref<ICanvasElement> element)
{
    if (element.Get() == nullptr)
        return false;
    // A component is valid while its native side exists.
    Ref<Object> engineObject = tavrec::vm::As<Object>(ObjectOfElement(element.Get()));
    // An element that is not an engine object has no native side to lose and counts as valid.
    return engineObject.Get() == nullptr ? true : Object::op_Implicit(engineObject);
}

void CanvasUpdateRegistry::PerformUpdate()
{
    // Comes before the sort because SortLayoutListBody calls into both its elements without a null
    // test.
    PurgeLogged(m_LayoutRebuildQueue, s_PurgeFunction);
    PurgeLogged(m_GraphicRebuildQueue, s_PurgeFunction);

    // Raised before the sort already, since comparing runs the elements' own get_transform, which
    // must not remove from the queue either.
    m_PerformingLayoutUpdate = true;
    try
    {
        m_LayoutRebuildQueue->Sort(s_SortLayoutFunction);
    }
    catch (const TavrecExceptionWrapper& error)
    {
        Debug::LogException(error.GetException()); // an element's transform threw: the queue order stands
    }
    RunStages(m_LayoutRebuildQueue, CanvasUpdate::Prelayout, CanvasUpdate::PostLayout);
    // Emptied while the flag is still up. Elements that a layout rebuild registered for graphics
    // sit in the other queue and are rebuilt further down in this same update.
    m_LayoutRebuildQueue->Clear();
    m_PerformingLayoutUpdate = false;

    // From here on the layout queue is open again: what a graphic rebuild registers for layout
    // waits there for the next update.
    m_PerformingGraphicUpdate = true;
    RunStages(m_GraphicRebuildQueue, CanvasUpdate::PreRender, CanvasUpdate::LatePreRender);
    m_GraphicRebuildQueue->Clear();
    m_PerformingGraphicUpdate = false;
}

void CanvasUpdateRegistry::RunStages(Ref<collections::IndexedSet<Ref<ICanvasElement>>> queue, CanvasUpdate first, CanvasUpdate last)
{
    // The whole queue finishes one stage before the next begins: elements A and B with two stages
    // run as A1, B1, A2, B2. Both ends of the range are included.
    for (int32_t stage = static_cast<int32_t>(first); stage <= static_cast<int32_t>(last); ++stage)
    {
        for (int32_t j = 0; j < queue->get_Count(); ++j)
        {
            // Caught per element and stage, so one failing rebuild does not stop the others, and
            // the flags in PerformUpdate are still lowered afterwards.
            try
            {
                Ref<ICanvasElement> element = queue->get_Item(j);
                // Asked again at each stage, as an earlier rebuild may have destroyed the element.
                if (ObjectValidForUpdate(element))
                    element->Rebuild(static_cast<CanvasUpdate>(stage));
            }
            catch (const TavrecExceptionWrapper& error)
            {
                // The rebuild may have emptied the queue below j: the context is looked up again.
                Ref<ICanvasElement> element = j < queue->get_Count() ? queue->get_Item(j) : Ref<ICanvasElement>(nullptr);
                Debug::LogException(error.GetException(), ContextOfElement(element.Get()));
            }
        }
    }
}

// Counts ancestors: a root gives 0, its grandchild 2. A missing or destroyed transform also gives
// 0 and so sorts with the roots.
int32_t CanvasUpdateRegistry::ParentCountBody(Ref<Transform> child)
{
    if (!Object::op_Implicit(child))
        return 0;
    int32_t count = 0;
    for (Ref<Transform> parent = child->get_parent(); Object::op_Implicit(parent); parent = parent->get_parent())
        ++count;
    return count;
}

int32_t CanvasUpdateRegistry::SortLayoutListBody(Ref<ICanvasElement> x, Ref<ICanvasElement> y)
{
    // Negative puts x first, so parents are laid out before their children: depths 0 and 2 give
    // -2. Counts are never negative, so the difference cannot overflow.
    return ParentCount(x->get_transform()) - ParentCount(y->get_transform());
}

bool CanvasUpdateRegistry::ShouldPurgeBody(Ref<ICanvasElement> element)
{
    // The null test has to stand first, as IsDestroyed is called on the element itself.
    return element.Get() == nullptr || element->IsDestroyed();
}
}
