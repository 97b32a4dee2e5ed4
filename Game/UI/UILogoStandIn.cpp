#include "Game/UI/UILogoStandIn.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Assets/WWW.h"
#include "libtavrec/vm/Exception.h"

namespace gameui
{
void UILogoStandIn::Start()
{
    if (Ref<gamedata::ConfigsData> tables = gamedata::ConfigsData::Statics()->instance; tables.Get() != nullptr)
        m_Run = tables->initCsv();
}

void UILogoStandIn::Update()
{
    if (m_Loading)
        return;
    if (Ref<tavrec::vm::corlib::IEnumerator> run = m_Run; run.Get() != nullptr)
    {
        // A step waits for its bundle request, as the engine's coroutines do.
        if (Ref<ovrinengine::WWW> request = tavrec::vm::As<ovrinengine::WWW>(run->get_Current());
            request.Get() != nullptr && !request->get_isDone())
            return;
        bool more = false;
        try
        {
            more = run->MoveNext();
        }
        catch (const TavrecExceptionWrapper& error)
        {
            // The run ends here, as it would on a component; the level goes on without the tables.
            Ref<TavrecException> exception = error.GetException();
            ovrinengine::Debug::LogError(exception.Get() != nullptr && exception->message != nullptr ? StringRef(exception->message)
                                                                                                  : StringRef(String::New("the tables' loading run failed")));
        }
        if (more)
            return;
        m_Run = nullptr;
    }
    m_Loading = true;
    ovrinengine::Application::LoadLevel(nextLevel != nullptr ? nextLevel.Get() : String::New("Login"));
}
}
