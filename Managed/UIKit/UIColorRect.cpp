#include "Managed/UIKit/UIColorRect.tav.h"

#include "Managed/UIKit/KitGeometry.h"
#include "Managed/UIKit/KitOpaque.h"
#include "libtavrec/gc/Root.h"

#include <iterator>

namespace uikit
{
namespace
{
constexpr char16_t kShaderName[] = u"Unlit/Transparent Vertex Colored";

// The kit's shader of vertex colours alone; clipped panels find its soft-clip variant by name.
Ref<ovrinengine::Material> MakeMaterial(bool opaque)
{
    Ref<ovrinengine::Shader> shader = ovrinengine::Shader::Find(String::NewFromUtf16(kShaderName, int32_t(std::size(kShaderName) - 1)));
    if (!ovrinengine::Object::op_Implicit(shader))
        return nullptr;
    Ref<ovrinengine::Material> made = New<ovrinengine::Material>(shader);
    made->set_hideFlags(ovrinengine::HideFlags::DontSave);
    if (opaque)
    {
        // Blending off: a fully opaque colour writes the same pixels without reading the ones under it.
        made->SetFloat(u"_SrcBlend"_managed, 1.0f);
        made->SetFloat(u"_DstBlend"_managed, 0.0f);
    }
    return made;
}

// The opaque rectangles' material, beside the blended one the class keeps; never destroyed: the
// collector may be gone when statics are.
tavrec::gc::Root<ovrinengine::Material>& OpaqueMaterial()
{
    static auto* material = new tavrec::gc::Root<ovrinengine::Material>();
    return *material;
}
}

Ref<ovrinengine::Material> UIColorRect::get_materialBody()
{
    if (LetsNothingThrough(*this))
    {
        if (Ref<ovrinengine::Material> shared = OpaqueMaterial().Get(); ovrinengine::Object::op_Implicit(shared))
            return shared;
        Ref<ovrinengine::Material> made = MakeMaterial(true);
        OpaqueMaterial() = made.Get();
        return made;
    }
    if (Ref<ovrinengine::Material> shared = s_Material; ovrinengine::Object::op_Implicit(shared))
        return shared;
    Ref<ovrinengine::Material> made = MakeMaterial(false);
    s_Material = made;
    return made;
}

void UIColorRect::OnFillBody()
{
    AddQuad(WidgetRect(int(mPivot), float(mWidth), float(mHeight)), mColor);
}
}
