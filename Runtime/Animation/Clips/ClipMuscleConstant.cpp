/*
 * Marks every entry of m_IndexArray as driven by no curve.
 */
#include "Runtime/Animation/Clips/ClipMuscleConstant.h"

namespace corvalt
{
ClipMuscleConstant::ClipMuscleConstant()
{
    for (int32_t& index : m_IndexArray.m_Data)
        index = -1;
}
} // namespace corvalt
