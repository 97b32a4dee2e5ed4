#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Constant initialisation: the list is valid before any dynamic static initialiser runs.
constinit RuntimeInitCleanupList s_RuntimeList;
}

bool RuntimeInitCleanupList::Add(RuntimeInitCleanupCallback init, RuntimeInitCleanupCallback cleanup, int order)
{
    if (m_Count >= kCapacity)
    {
        // Static initialisation is too early to log; RunInit reports it.
        ++m_Dropped;
        return false;
    }
    m_Entries[m_Count++] = Entry{order, init, cleanup};
    return true;
}

void RuntimeInitCleanupList::RunInit()
{
    if (m_Dropped != 0)
        ErrorString(FormatLogMessage("%d runtime initialisation entries did not fit the table of %d and will not run",
                                     m_Dropped, kCapacity)
                        .c_str());
    if (m_Count == 0)
        return;
    // Entries of equal order have no defined relative order.
    std::sort(m_Entries, m_Entries + m_Count, [](const Entry& a, const Entry& b) { return a.order < b.order; });
    // The count is read again after every call: an init may add entries, which then run here too.
    for (int i = 0; i < m_Count; ++i)
    {
        if (m_Entries[i].init != nullptr)
            m_Entries[i].init();
    }
}

void RuntimeInitCleanupList::RunCleanup()
{
    for (int i = m_Count - 1; i >= 0; --i)
    {
        if (m_Entries[i].cleanup != nullptr)
            m_Entries[i].cleanup();
    }
}

RuntimeInitCleanupList& GetRuntimeInitCleanupList()
{
    return s_RuntimeList;
}

void RunRuntimeInitEntries()
{
    s_RuntimeList.RunInit();
}

void RunRuntimeCleanupEntries()
{
    s_RuntimeList.RunCleanup();
}

namespace
{
bool s_EngineRuntimeInitialized = false;
}

void InitEngineRuntimeOnce()
{
    if (s_EngineRuntimeInitialized)
        return;
    s_EngineRuntimeInitialized = true;
    RecordMainThreadID();
    InitMainThreadAllocators();
    RunRuntimeInitEntries();
    std::atexit(&ReleaseEngineRuntimeAtExit);
}

void ReleaseEngineRuntimeAtExit()
{
    if (!s_EngineRuntimeInitialized)
        return;
    s_EngineRuntimeInitialized = false;
    RunRuntimeCleanupEntries();
    ClearWorkingDirectoryString();
    EngineMemoryManager::Instance().FrameMaintenance(true);
    // Frees that come later (static destructors) find the manager inactive and are accepted.
    ShutdownThreadAllocators();
}
