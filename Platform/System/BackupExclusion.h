#pragma once
// Keeps files the application can fetch again (the download cache) out of device backups.

#include <string>

// Marks a file or folder as excluded from device backup; false when the mark could not be set.
bool SetExcludedFromBackup(const std::string& path);
// Whether the mark is set on the path.
bool IsExcludedFromBackup(const std::string& path);
