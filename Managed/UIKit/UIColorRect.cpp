#include "Managed/UIKit/UIColorRect.tav.h"

#include "Managed/UIKit/KitGeometry.h"

#include <iterator>

namespace uikit
{
namespace
{
// The kit's shader of vertex colours alone; clipped panels find its soft-clip variant by name.
constexpr char16_t kShaderName[] = u"Unlit/Transparent Vertex Colored";
}

Ref<ovrinengine::Material> UIColorRect::get_materialBody()
{
    if (Ref<ovrinengine::Material> shared = s_Material; ovrinengine::Object::op_Implicit(shared))
        return shared;
    Ref<ovrinengine::Shader> shader = ovrinengine::Shader::Find(String::NewFromUtf16(kShaderName, int32_t(std::size(kShaderName) - 1)));
    if (!ovrinengine::Object::op_Implicit(shader))
        return nullptr;
    Ref<ovrinengine::Material> made = New<ovrinengine::Material>(shader);
    made->set_hideFlags(ovrinengine::HideFlags::DontSave);
    s_Material = made;
    return made;
}

void UIColorRect::OnFillBody()
{
    AddQuad(WidgetRect(int(mPivot), float(mWidth), float(mHeight)), mColor);
}
}
