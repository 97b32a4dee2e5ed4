/*
 * Registers the archive, material and texture classes; the archive's registration also carries the
 * procedural system's creation and cleanup.
 */
#include "Runtime/Procedural/RegisterProceduralTypes.h"

#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"

void RegisterProceduralTypes()
{
    AddClassCallbacks_SubstanceArchive();
    AddClassCallbacks_ProceduralMaterial();
    AddClassCallbacks_ProceduralTexture();
}
