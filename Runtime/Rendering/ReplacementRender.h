#pragma once
// Replacement-shader rendering: renderers drawn with another shader than their materials' own,
// its subshader chosen per material slot by the value of a shader tag ("RenderType" for the
// camera's depth textures) on the material's shader. The materials' properties stay in effect; no
// lights, lightmaps or shadows are set up and nothing is batched.

#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/Rendering/RenderLoop.h"

#include <cstdint>
#include <string>
#include <vector>

class Material;
class Shader;
struct VisibleNode;

struct ReplacementItem
{
    float distance; // larger is nearer
    int32_t subShaderIndex;
    Material* material;
    const VisibleNode* node;
    Shader* shader;
    int32_t materialIndex;
    int32_t sortingKey; // sorting layer value in the low half, sorting order in the high half
    int16_t distanceSortOrder;
};

struct ReplacementRequest
{
    Shader* shader = nullptr;
    int32_t tagID = 0;
    bool hasTag = false;
};

ReplacementRequest MakeReplacementRequest(Shader& shader, const std::string& tagName);
// The replacement subshader a slot drawing with shader takes: 0 without a tag, else the first with
// shader's value of the tag; -1 when the slot is not drawn.
int ReplacementSubShader(const Shader& shader, const ReplacementRequest& request);
// Appends the slot's item, or nothing when the material's shader has no value of the tag or the
// replacement shader no subshader of that value.
void AddReplacementItem(std::vector<ReplacementItem>& items, Material* material,
                        const ReplacementRequest& request, const VisibleNode& node, int materialIndex,
                        int32_t sortingKey, int16_t distanceSortOrder, float distance);
// Sorting layer, sorting order, subshader, then front to back.
bool CompareReplacementItems(const ReplacementItem& a, const ReplacementItem& b);
void RenderReplacementItems(const Matrix4x4f& viewMatrix, std::vector<ReplacementItem>& items);

// Every visible node of a camera's cull, seen by the render manager's current camera.
void RenderNodesWithReplacement(const std::vector<VisibleNode>& nodes, Shader& shader,
                                const std::string& tagName);
void RenderEntriesWithReplacement(const RenderObjectList& entries, Shader& shader, const std::string& tagName,
                                  const Matrix4x4f& viewMatrix);
