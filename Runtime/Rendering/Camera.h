#pragma once
// Camera: the class record and the image filters scripts add; the rendering comes with its
// subsystem, which runs the filters after drawing.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

#include <vector>

// A post-processing step on the camera's picture: the callback reads the source render texture and
// writes the destination one.
struct ImageFilter
{
    using Render = void (*)(Behaviour& behaviour, Object* source, Object* destination);
    Behaviour* behaviour = nullptr;
    Render render = nullptr;
    bool transformsToLDR = false;
    bool opaque = false;
};

class Camera : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Camera, Behaviour, 20)
public:
    using Super::Super;

    // Appended; the filters run in the order they were added.
    void AddImageFilter(const ImageFilter& filter) { m_ImageFilters.push_back(filter); }
    // Removes the filters of that behaviour and callback.
    void RemoveImageFilter(const ImageFilter& filter);
    const std::vector<ImageFilter>& GetImageFilters() const { return m_ImageFilters; }

private:
    std::vector<ImageFilter> m_ImageFilters;
};

void RegisterClassCallbacks_Camera();
