#include "Game/Battle/ServerData.tav.h"

#include "Game/Battle/Smvc.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"

namespace gamebattle
{
Ref<ServerData> ServerData::get_instance()
{
    StaticFields* statics = Statics();
    if (!ovrinengine::Object::op_Implicit(statics->_instance.Get()))
    {
        statics->_instance = As<ServerData>(Smvc::singletion(ovrinengine::TypeObjectOf<ServerData>()).Get());
        if (!ovrinengine::Object::op_Implicit(statics->_instance.Get()))
            gamelogin::Debuger::LogWarning(u"Smvc:error"_managed);
        gamelogin::Debuger::Log(u"SmvcController:0.1.2"_managed);
    }
    return statics->_instance;
}
}
