/*
 * Keeps the meta flags of nested fields as a stack whose top is mirrored in m_CurrentMetaFlags.
 */
#include "Runtime/ObjectModel/Serialize/PPtrRemapTransfer.h"

PPtrRemapTransfer::PPtrRemapTransfer(uint32_t options, bool writeBack) : m_Options(options), m_WriteBack(writeBack)
{
    m_MetaFlagStack.reserve(4);
    m_MetaFlagStack.push_back(0);
}

void PPtrRemapTransfer::PushMetaFlags(uint32_t flags)
{
    // Entries are cumulative: pushing 1 while 4 is current stores 5, and popping restores 4.
    m_MetaFlagStack.push_back(flags | m_CurrentMetaFlags);
    m_CurrentMetaFlags = m_MetaFlagStack.back();
}

void PPtrRemapTransfer::PopMetaFlags()
{
    // The bottom entry stays: unbalanced pops must not empty the stack.
    if (m_MetaFlagStack.size() > 1)
        m_MetaFlagStack.pop_back();
    m_CurrentMetaFlags = m_MetaFlagStack.back();
}
