#pragma once
// The application's platform and folders as the game's tests set them. A stub keeps the first
// function it resolved, so every test file of the program binds these same functions and sets the
// values they answer.

#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gametest
{
inline int g_Platform = 8; // IPhonePlayer
inline std::string g_DataPath = "/app/Game.app/Data";
inline std::string g_PersistentDataPath = "/home/Documents";
inline std::string g_StreamingAssetsPath = "/app/Game.app/Data/Raw";

inline int PlatformCall()
{
    return g_Platform;
}
inline TavrecString* DataPathCall()
{
    return tavrec::vm::String::New(g_DataPath.c_str());
}
inline TavrecString* PersistentDataPathCall()
{
    return tavrec::vm::String::New(g_PersistentDataPath.c_str());
}
inline TavrecString* StreamingAssetsPathCall()
{
    return tavrec::vm::String::New(g_StreamingAssetsPath.c_str());
}

inline void InstallAppPathCalls()
{
    using tavrec::vm::InternalCalls;
    InternalCalls::Add("OvrinEngine.Application::get_platform()", reinterpret_cast<const void*>(&PlatformCall));
    InternalCalls::Add("OvrinEngine.Application::get_dataPath()", reinterpret_cast<const void*>(&DataPathCall));
    InternalCalls::Add("OvrinEngine.Application::get_persistentDataPath()", reinterpret_cast<const void*>(&PersistentDataPathCall));
    InternalCalls::Add("OvrinEngine.Application::get_streamingAssetsPath()", reinterpret_cast<const void*>(&StreamingAssetsPathCall));
}
}
