/*
 * Holds the bodies of the script classes the toolkit tests put on game objects or hand to the
 * update registry. Many only record: they add lines to g_RebuildLog, colours to g_TweenColors, or
 * raise a counter. Others also act in the middle of a rebuild, registering, removing, throwing or
 * destroying as their fields tell them. Both logs are shared by the process, so their order holds
 * across objects.
 */
#include "tests/UIToolkit/UITestScripts.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Graphics/CanvasUpdateRegistry.tav.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingHooks.h"
#include "Runtime/Text/Font.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

namespace uitest
{
std::vector<std::string> g_RebuildLog;
std::vector<ovrinengine::Color> g_TweenColors;

namespace
{
// An element's text form: the object's ToString.
std::string TextOf(ovrinengine::ui::ICanvasElement* element)
{
    // The cast relies on an interface reference pointing at the managed object itself.
    auto* object = reinterpret_cast<tavrec::vm::ManagedObject*>(static_cast<void*>(element));
    return tavrec::vm::String::ToUtf8(object->ToString());
}
}

void RecordingElement::CtorBody(StringRef elementName, Ref<ovrinengine::Transform> elementTarget)
{
    name = elementName;
    target = elementTarget;
}

// Logs the stage first and throws last, so the log line and the registry changes stand even in the
// stage that fails. Each action depends on its own field, and an element with none set just logs.
void RecordingElement::RebuildBody(ovrinengine::ui::CanvasUpdate executing)
{
    g_RebuildLog.push_back(tavrec::vm::String::ToUtf8(name.Get()) + ":" + std::to_string(static_cast<int>(executing)));
    if (executing == ovrinengine::ui::CanvasUpdate::Prelayout && addInPrelayout.Get() != nullptr)
        ovrinengine::ui::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(addInPrelayout);
    bool removingStage = executing == ovrinengine::ui::CanvasUpdate::Prelayout || executing == ovrinengine::ui::CanvasUpdate::PreRender;
    if (removingStage && removeInLoops.Get() != nullptr)
        ovrinengine::ui::CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(removeInLoops);
    // Queues this same element again while its own graphic rebuild is still running.
    if (executing == ovrinengine::ui::CanvasUpdate::PreRender && requeueInPreRender)
        ovrinengine::ui::CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    // A throwInStage that matches no stage number never throws.
    if (static_cast<int>(executing) == throwInStage)
        tavrec::vm::Exception::Throw(tavrec::vm::New<ovrinengine::OvrinException>(u"rebuild failed"_managed).Get());
}

Ref<ovrinengine::Transform> RecordingElement::get_transformBody()
{
    return target;
}

bool RecordingElement::IsDestroyedBody()
{
    return destroyed;
}

TavrecString* RecordingElement::ToStringBody()
{
    return tavrec::vm::corlib::Concat({u"Element "_managed, name.Get()});
}

bool RecordingElement::NamedAOrDBody(Ref<ovrinengine::ui::ICanvasElement> element)
{
    // Depends on the "Element " prefix that ToStringBody puts before the name.
    std::string text = TextOf(element.Get());
    return text == "Element A" || text == "Element D";
}

// Compares the UTF-8 text, so only the sign of the result matters: "Element A" against "Element B"
// is negative.
int32_t RecordingElement::ByNameBody(Ref<ovrinengine::ui::ICanvasElement> x, Ref<ovrinengine::ui::ICanvasElement> y)
{
    return TextOf(x.Get()).compare(TextOf(y.Get()));
}

void ProbeBehaviour::OnEnableBody()
{
    ++enables;
    // Read inside the callback, because the answer may differ once the enabling has finished.
    activeInEnable = IsActive();
}

void ProbeBehaviour::OnDisableBody()
{
    ++disables;
    activeInDisable = IsActive();
}

void TweenHost::OnColor(ovrinengine::Color color)
{
    g_TweenColors.push_back(color);
}
}

namespace uitest
{
namespace
{
// Writes to the same log as the rebuilds, so a test can check the order across several elements; a
// label "a" gives "a:calcH".
void Note(StringRef label, const char* what)
{
    g_RebuildLog.push_back(tavrec::vm::String::ToUtf8(label.Get()) + ":" + what);
}
}

void SizedElement::CalculateLayoutInputHorizontalBody() { Note(label, "calcH"); }
void SizedElement::CalculateLayoutInputVerticalBody() { Note(label, "calcV"); }
float SizedElement::get_minWidthBody() { return minWidthValue; }
float SizedElement::get_preferredWidthBody() { return preferredWidthValue; }
float SizedElement::get_flexibleWidthBody() { return flexibleWidthValue; }
float SizedElement::get_minHeightBody() { return minHeightValue; }
float SizedElement::get_preferredHeightBody() { return preferredHeightValue; }
float SizedElement::get_flexibleHeightBody() { return flexibleHeightValue; }
int32_t SizedElement::get_layoutPriorityBody() { return priority; }

void RecordingGroup::SetLayoutHorizontalBody() { Note(label, "setH"); }
void RecordingGroup::SetLayoutVerticalBody() { Note(label, "setV"); }

// The "self" prefix tells a fitter's lines from a group's "set" lines in the shared log.
void RecordingFitter::SetLayoutHorizontalBody() { Note(label, "selfH"); }
void RecordingFitter::SetLayoutVerticalBody() { Note(label, "selfV"); }
}

namespace uitest
{
// Lets a test fill a vertex list directly, without a frame's rebuild.
void RawImageProbe::Fill(tavrec::vm::ListOf<ovrinengine::UIVertex> vbo)
{
    OnFillVBO(vbo);
}

void TextProbe::Fill(tavrec::vm::ListOf<ovrinengine::UIVertex> vbo)
{
    OnFillVBO(vbo);
}

void TextProbe::UpdateGeometryBody()
{
    ++geometryUpdates;
    // Skips a font that is null or destroyed.
    if (Ref<ovrinengine::Font> font = reportRebuildOf; ovrinengine::Object::op_Implicit(font))
    {
        // Cleared before the report, so if the report leads back into this method it is not raised
        // a second time.
        reportRebuildOf = nullptr;
        InvokeFontTextureRebuilt(*static_cast<::Font*>(ScriptingObjectGetNativePointer(ToScriptingObject(font.Get()))));
    }
    Text::UpdateGeometryBody();
}

void ScalerProbe::Tick()
{
    Update();
}

void VictimDestroyer::Destroy()
{
    // Counts every call but acts on the first alone, so the victim is destroyed once.
    if (++told != 1)
        return;
    // Taken before the destruction, to record whether the call came from within the graphic
    // rebuild.
    duringGraphicRebuild = ovrinengine::ui::CanvasUpdateRegistry::IsRebuildingGraphics();
    ovrinengine::Object::DestroyImmediate(victim);
}

void DirtyCounter::Count()
{
    ++count;
}

bool FixedFilter::IsRaycastLocationValidBody(ovrinengine::Vector2, Ref<ovrinengine::Camera>)
{
    // The same answer for every point and camera, as set by the test.
    return accept;
}
}
