#pragma once
// Skeletons and poses over vectors a test fixture owns (the fixture must stay where it was made:
// the records hold offsets to the vectors' storage).

#include "Runtime/Animation/corvalt/Skeleton.h"

#include <vector>

inline void BindSkeleton(corvalt::skeleton::Skeleton& skeleton, std::vector<corvalt::skeleton::Node>& nodes,
                         std::vector<uint32_t>& ids, std::vector<corvalt::skeleton::Axes>& axes)
{
    ids.resize(nodes.size());
    skeleton.m_Count = uint32_t(nodes.size());
    skeleton.m_Node.Set(nodes.data());
    skeleton.m_ID.Set(ids.data());
    skeleton.m_AxesCount = uint32_t(axes.size());
    skeleton.m_AxesArray.Set(axes.empty() ? nullptr : axes.data());
}

inline void BindPose(corvalt::skeleton::SkeletonPose& pose, std::vector<corvalt::xform>& x)
{
    pose.m_X.m_Count = uint32_t(x.size());
    pose.m_X.m_Data.Set(x.data());
}
