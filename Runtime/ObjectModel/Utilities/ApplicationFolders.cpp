#include "Runtime/ObjectModel/Utilities/ApplicationFolders.h"

#include "Platform/System/SystemFolders.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"

namespace
{
std::string ExistingOrCreatedFolder(const std::string& folder)
{
    if (folder.empty() || !CreateDirectoryRecursive(folder))
        return {};
    return folder;
}
}

std::string GetDataFolderPath()
{
    return JoinPath(GetApplicationBundlePath(), "Data");
}

std::string GetStreamingAssetsPath()
{
    return JoinPath(GetDataFolderPath(), "Raw");
}

std::string GetPersistentDataPath()
{
    return ExistingOrCreatedFolder(GetDocumentsDirectory());
}

std::string GetTemporaryCachePath()
{
    return ExistingOrCreatedFolder(GetCachesDirectory());
}
