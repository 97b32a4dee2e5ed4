// ConfigsData's loading run: the configuration bundle read once per process, each of its text
// assets handed to the parser its name selects.
#include "Game/Data/ConfigsData.tav.h"

#include "Game/Data/ResourceKinds.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Data/TableColumns.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Login/DownResourceXMl.tav.h"
#include "Game/UI/Common/UINotice.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Assets/AssetBundle.h"
#include "Managed/Engine/Assets/WWW.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Platform/System/ReplaceFile.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace gamedata
{
namespace
{
using ovrinengine::TextAsset;
using ovrinengine::WWW;

constexpr const char16_t* kConfigBundle = u"config";
constexpr int kEditorPlatform = 7;

StringRef BundleName()
{
    return String::NewFromUtf16(kConfigBundle, static_cast<int32_t>(std::char_traits<char16_t>::length(kConfigBundle)));
}

std::vector<LoadedTable> s_LoadedTables;

LoadedTable SummaryOf(StringRef name, StringRef text)
{
    LoadedTable table;
    table.name = name.Get() != nullptr ? std::u16string(ViewOf(name)) : std::u16string();
    const std::u16string_view all = text.Get() != nullptr ? ViewOf(text) : std::u16string_view();
    for (size_t start = 0; start < all.size();)
    {
        const size_t end = std::min(all.find(u'\n', start), all.size());
        const std::u16string_view line = all.substr(start, end - start);
        start = end + 1;
        if (line.size() < 2)
            continue;
        if (table.rows++ > 0)
            continue;
        RowCells cells;
        cells.Split(line);
        if (cells.Length() > 0)
            table.firstId = cells.View(0);
        if (cells.Length() > 1)
            table.firstName = cells.View(1);
    }
    return table;
}

// Each text asset among the objects, in the order given, to the debug hook by name, then to its
// parser. A parser's error ends the run here: the rows read stay, the tables not reached stay empty.
void DispatchAll(const ArrayRef<ovrinengine::Object>& objects)
{
    for (int32_t i = 0; objects.Get() != nullptr && i < objects->Length(); i++)
        if (Ref<TextAsset> text = tavrec::vm::As<TextAsset>(objects->Get(i)); text.Get() != nullptr)
        {
            HandToDebugHook(text->get_name());
            s_LoadedTables.push_back(SummaryOf(text->get_name(), text->get_text()));
            DispatchConfigAsset(text);
        }
}

bool IsWhole(const ArrayRef<ovrinengine::Object>& objects)
{
    std::set<std::u16string> names;
    for (int32_t i = 0; objects.Get() != nullptr && i < objects->Length(); i++)
        if (Ref<TextAsset> text = tavrec::vm::As<TextAsset>(objects->Get(i)); text.Get() != nullptr)
            if (StringRef name = text->get_name(); name.Get() != nullptr)
                names.emplace(ViewOf(name));
    return HoldsEveryTable(names);
}

std::string LocalCopy()
{
    const std::string folder = String::ToUtf8(L_wwwLoad::GetSavarPath().Get());
    return folder + ResourceKindFolder(kResourceKindConfig) + "config" + kBundleExtension;
}

void WarnListKeepsLocalCopy()
{
    gamelogin::Debuger::LogWarning(String::New("The local resource list keeps its configuration entry: it cannot be read or written"));
}

// The local resource list without the configuration bundle's entry. A list that is not there,
// cannot be read or is not well-formed is left alone: the version check counts it as absent.
void ForgetLocalCopyInList()
{
    // An entry per resource, of a hundred bytes or so: the list of thousands is well within this,
    // and a file past it (or a device) is not read whole.
    constexpr size_t kResourceListLimit = 16u << 20;
    const std::string path = String::ToUtf8(L_wwwLoad::GetSavarPath().Get()) + "ResourceXML.xml";
    std::string text;
    if (const FileReadResult read = ReadFileContents(path, text, kResourceListLimit); read != FileReadResult::Read)
    {
        if (read == FileReadResult::Failed)
            WarnListKeepsLocalCopy();
        return;
    }
    try
    {
        auto list = L_wwwLoad::DownVersionFileXML(String::New(text.c_str()));
        Ref<tavrec::vm::corlib::List<StringRef>> keys = New<tavrec::vm::corlib::List<StringRef>>();
        list->ForEach([&](StringRef key, DownResourceXMl entry) {
            if (entry.TypeResource == kResourceKindConfig &&
                String::ToUtf8(entry.ResName.Get()) == std::string("config") + kBundleExtension)
                keys->Add(key);
        });
        if (keys->Count() == 0)
            return;
        for (int32_t i = 0; i < keys->Count(); ++i)
            list->Remove(keys->Get(i));
        L_wwwLoad::SaveVersionNumXML(list);
    }
    catch (const TavrecExceptionWrapper&)
    {
        // Not well-formed, or not writable: the list stays as it was.
        WarnListKeepsLocalCopy();
    }
}

// A damaged downloaded copy goes, with its list entry, so that no later start reads it and the
// next version check fetches it again.
void DeleteDamagedLocalCopy()
{
    gamelogin::Debuger::LogWarning(String::New("The downloaded configuration bundle is damaged: the shipped copy is read"));
    std::error_code ignored;
    std::filesystem::remove(LocalCopy(), ignored);
    ForgetLocalCopyInList();
}

void Dispose(Ref<WWW>& request)
{
    if (request.Get() != nullptr)
        request->Dispose();
    request = nullptr;
}

// The run's end: an open notice screen showing its list (not one notice's detail) is rebuilt from
// the fresh notice table.
bool RefreshNotice()
{
    Ref<gameui::UINotice> notice = gameui::UINotice::instance;
    if (notice.Get() == nullptr)
        return false;
    Ref<ovrinengine::GameObject> detail = notice->ui_cur;
    if (!ovrinengine::Object::op_Implicit(detail) || !detail->get_activeSelf())
        notice->Init();
    return false;
}

// The run's next wait: for the shipped copy.
bool RequestShipped(Ref<WWW>& request, bool& local, ObjectRef& current, int32_t& state)
{
    local = false;
    request = New<WWW>(L_wwwLoad::GetPath(BundleName(), LoadType::TXT_CONFIG));
    current = request;
    state = 2;
    return true;
}
}

const std::vector<LoadedTable>& LoadedTables()
{
    return s_LoadedTables;
}

void ConfigsData::Init()
{
    StartCoroutine(initCsv());
}

Ref<tavrec::vm::corlib::IEnumerator> ConfigsData::initCsv()
{
    return New<LoadRun>();
}

bool ConfigsData::LoadRun::MoveNextBody()
{
    Ref<WWW> request = m_Request;
    switch (m_State)
    {
    case 0:
        ovrinengine::Debug::Log(String::New("startInitCSV"));
        m_State = 3;
        if (Statics()->init_ok)
            return RefreshNotice();
        s_LoadedTables.clear();
        if (static_cast<int>(ovrinengine::Application::get_platform()) == kEditorPlatform)
        {
            DispatchAll(ovrinengine::Resources::LoadAll(String::New("Config"), ovrinengine::TypeObjectOf<TextAsset>()));
            Statics()->init_ok = true;
            return RefreshNotice();
        }
        m_Local = true;
        m_Request = New<WWW>(L_wwwLoad::WGetReadPath(BundleName(), LoadType::TXT_CONFIG));
        m_Current = m_Request;
        m_State = 1;
        return true;
    case 1:
        if (StringRef error = request->get_error(); error.Get() != nullptr && error->length > 0)
        {
            // No downloaded copy: the shipped one, without a word. A copy that is there but cannot
            // be read is damaged.
            Dispose(m_Request);
            if (std::error_code ignored; std::filesystem::exists(LocalCopy(), ignored))
                DeleteDamagedLocalCopy();
            return RequestShipped(m_Request, m_Local, m_Current, m_State);
        }
        [[fallthrough]];
    case 2: {
        m_State = 3;
        m_Current = nullptr;
        if (!request->get_isDone())
        {
            gamelogin::Debuger::Log(String::New("downLoad Fail!"));
            Dispose(m_Request);
            ovrinengine::Resources::UnloadUnusedAssets();
            return RefreshNotice();
        }
        Ref<ovrinengine::AssetBundle> bundle = request->get_assetBundle();
        ArrayRef<ovrinengine::Object> texts = bundle.Get() != nullptr ? bundle->LoadAll() : ArrayRef<ovrinengine::Object>();
        if (m_Local && (bundle.Get() == nullptr || !IsWhole(texts)))
        {
            if (bundle.Get() != nullptr)
                bundle->Unload(true);
            Dispose(m_Request);
            DeleteDamagedLocalCopy();
            return RequestShipped(m_Request, m_Local, m_Current, m_State);
        }
        if (bundle.Get() == nullptr)
        {
            ovrinengine::Debug::LogError(String::New("The configuration bundle is missing"));
            Dispose(m_Request);
            return RefreshNotice();
        }
        // A parser's error ends the run: the bundle and its request go all the same, not at some
        // later collection.
        try
        {
            DispatchAll(texts);
        }
        catch (...)
        {
            bundle->Unload(false);
            Dispose(m_Request);
            throw;
        }
        bundle->Unload(false);
        Dispose(m_Request);
        Statics()->init_ok = true;
        gamelogin::Debuger::Log(String::New("initCsv"));
        ovrinengine::Resources::UnloadUnusedAssets();
        return RefreshNotice();
    }
    default:
        return false;
    }
}

ObjectRef ConfigsData::LoadRun::get_CurrentBody()
{
    return m_Current;
}

void ConfigsData::LoadRun::ResetBody() {}
}
