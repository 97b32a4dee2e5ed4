#pragma once
// The application's standard folders on this machine. The device gives each application a bundle
// (read-only packaged content), a documents folder and a caches folder; here they are plain
// folders, each overridable through the environment so that tests and installs can move them:
//   OVRIN_BUNDLE_PATH     the bundle; default: the folder holding the running executable
//   OVRIN_USER_DATA_PATH  the root of "Documents", "Caches" and "Library"; default: "ovrin" under
//                         $XDG_DATA_HOME, else under $HOME/.local/share
// None of these creates anything; callers create the folders they need.

#include <string>

// The application bundle's folder; empty when it cannot be found.
std::string GetApplicationBundlePath();

// The user documents folder; empty when the machine gives no home for user data.
std::string GetDocumentsDirectory();

// The user caches folder; empty when the machine gives no home for user data.
std::string GetCachesDirectory();

// The user library folder (it holds "Preferences"); empty when the machine gives no home for
// user data.
std::string GetLibraryDirectory();
