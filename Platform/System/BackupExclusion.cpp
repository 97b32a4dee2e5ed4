#include "Platform/System/BackupExclusion.h"

#include <sys/xattr.h>

namespace
{
// The attribute the device backup reads; extended attributes of users live in the "user." namespace here.
constexpr char kBackupAttribute[] = "user.com.apple.MobileBackup";
}

bool SetExcludedFromBackup(const std::string& path)
{
    const unsigned char excluded = 1;
    return setxattr(path.c_str(), kBackupAttribute, &excluded, sizeof excluded, 0) == 0;
}

bool IsExcludedFromBackup(const std::string& path)
{
    unsigned char value = 0;
    return getxattr(path.c_str(), kBackupAttribute, &value, sizeof value) == sizeof value && value == 1;
}
