#pragma once
// The rows a screen lists under a UI kit grid: copies of a row prefab, kept in the screen's list of
// objects, and destroyed all at once before a rebuild.

#include "Managed/ClassLibrary/CollectionAliases.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"

namespace gameui
{
// A copy of the prefab under the grid, switched on (the template may be kept hidden) and appended
// to objects (when given); its Row component, or null. `alive` turns false when making the copy ran scripts
// that destroyed the owner or the copy: the caller stops building.
template <class Row>
tavrec::vm::Ref<Row> AddGridRow(tavrec::vm::Ref<ovrinengine::Object> owner,
                                tavrec::vm::Ref<uikit::UIGrid> grid,
                                tavrec::vm::Ref<ovrinengine::GameObject> prefab,
                                tavrec::vm::ListOf<ovrinengine::GameObject> objects, bool& alive)
{
    using ovrinengine::Object;
    alive = true;
    if (!Object::op_Implicit(grid) || !Object::op_Implicit(prefab))
        return nullptr;
    tavrec::vm::Ref<ovrinengine::GameObject> go = uikit::NGUITools::AddChild(grid->get_gameObject(), prefab);
    if (!Object::op_Implicit(owner) || !Object::op_Implicit(go))
    {
        alive = false;
        return nullptr;
    }
    go->SetActive(true);
    if (objects.Get() != nullptr)
        objects->Add(go);
    tavrec::vm::Ref<Row> row = go->GetComponent<Row>();
    return Object::op_Implicit(row) ? row : nullptr;
}

// Destroys every row object of the list and empties it. Each is hidden at once: a destroyed object
// stays until the frame's end, and the grid's reposition of a rebuild in the same frame skips only
// hidden rows (else the old rows keep their cells and the new ones start below them).
inline void DestroyGridRows(tavrec::vm::ListOf<ovrinengine::GameObject> objects)
{
    if (objects.Get() == nullptr)
        return;
    for (int32_t i = 0; i < objects->Count(); ++i)
        if (tavrec::vm::Ref<ovrinengine::GameObject> row = objects->Get(i);
            ovrinengine::Object::op_Implicit(row))
        {
            row->SetActive(false);
            ovrinengine::Object::Destroy(row);
        }
    objects->Clear();
}

// Destroys every row object of the list and empties it, each taken off its grid at once: a rebuild
// in the same frame then lays its rows out from the grid's top, where dying children would keep
// their cells until the frame's end.
inline void DestroyRowsOffGrid(tavrec::vm::ListOf<ovrinengine::GameObject> objects)
{
    if (objects.Get() == nullptr)
        return;
    for (int32_t i = 0; i < objects->Count(); ++i)
        if (tavrec::vm::Ref<ovrinengine::GameObject> row = objects->Get(i); ovrinengine::Object::op_Implicit(row))
            uikit::NGUITools::Destroy(row);
    objects->Clear();
}
}
