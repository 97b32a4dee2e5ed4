#include "Runtime/Rendering/Camera.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

#include <algorithm>

OVRIN_IMPLEMENT_OBJECT_CLASS(Camera)

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    std::erase_if(m_ImageFilters, [&filter](const ImageFilter& listed) {
        return listed.behaviour == filter.behaviour && listed.render == filter.render;
    });
}

void RegisterClassCallbacks_Camera()
{
    RegisterClassCallbacks(Camera::kClassID, &Camera::RegisterClass, nullptr, nullptr, nullptr);
}
