// Any text as one of the story's three tables: the input's first byte picks the hero, dialogue or
// recorded-battle table, the rest is its text. Every row either is kept (or, in the hero table,
// dropped for its side) or is skipped with one log line naming the table and its line; nothing
// escapes and nothing crashes.

#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/ZemmoManager2.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::MetadataCache::\n";
}

namespace
{
using gamebattle::ZemmoManager2;

int s_Skipped;

// A behaviour made without the engine (the parsers need only its managed half).
void NoNativeBehaviour(ovrinengine::MonoBehaviour*)
{
}

// The engine's log: here only the skipped rows are counted.
void CountLog(int32_t, TavrecString* text, ovrinengine::Object*)
{
    if (text != nullptr && tavrec::vm::String::ToUtf8(text).find("; the row is skipped") != std::string::npos)
        ++s_Skipped;
}

// The rows the shared splitter makes of the text: lines at line feeds longer than one unit.
int RowCount(const TavrecString* text)
{
    int rows = 0, length = 0;
    for (int32_t i = 0; i <= text->length; ++i)
    {
        if (i == text->length || text->chars[i] == u'\n')
        {
            rows += length > 1 ? 1 : 0;
            length = 0;
        }
        else
            ++length;
    }
    return rows;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tavrec::vm;
    static ZemmoManager2* s_Story = [] {
        Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        Runtime::ExpectAssemblies({"Game"});
        InternalCalls::Add("OvrinEngine.Debug::Internal_Log(System.Int32,System.String,OvrinEngine.Object)",
                           reinterpret_cast<const void*>(&CountLog));
        InternalCalls::Add("OvrinEngine.MonoBehaviour::.ctor()", reinterpret_cast<const void*>(&NoNativeBehaviour));
        // Held by a static: the collector scans the program's globals.
        static Ref<ZemmoManager2> story = New<ZemmoManager2>();
        return story.Get();
    }();
    if (size == 0)
        return 0;
    StringRef text = String::FromUtf8Length(reinterpret_cast<const char*>(data + 1), size - 1);
    const int rows = RowCount(text.Get());
    s_Skipped = 0;
    try
    {
        switch (data[0] % 3)
        {
        case 0:
            s_Story->BossHoer = nullptr;
            s_Story->OnHeroData(text);
            // Dropped sides and replaced bosses are rows too: the lists hold at most the rest.
            if (s_Story->H_GuideDataL->Count() + s_Story->H_GuideDataR->Count() + s_Skipped > rows)
                std::abort();
            break;
        case 1:
            s_Story->OnDialougelianmeng(text);
            s_Story->SetDlist();
            if (s_Story->Con_Dialogue->Count() + s_Skipped != rows)
                std::abort();
            break;
        default:
            s_Story->OnReadWardate(text);
            if (s_Story->DicCplayback->Count() + s_Skipped != rows)
                std::abort();
            break;
        }
    }
    catch (const TavrecExceptionWrapper&)
    {
        std::abort();
    }
    return 0;
}
