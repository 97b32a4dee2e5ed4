#pragma once
// The application's standard folders, from the platform layer's bundle, documents and caches
// folders. Each answer is computed afresh, so a moved folder is seen at once; none of these logs.

#include <string>

// "Data" under the application bundle.
std::string GetDataFolderPath();
// "Raw" under the data folder.
std::string GetStreamingAssetsPath();
// The documents folder, created when missing; empty when there is none or it cannot be made.
std::string GetPersistentDataPath();
// The caches folder, created when missing; empty when there is none or it cannot be made.
std::string GetTemporaryCachePath();
