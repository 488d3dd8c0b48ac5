/*
 * Gathers episodes as prepared tasks in a collection folder, opens the batch download dialog over
 * them, and turns play links into AddHjTask2 calls on the download manager. AddEpisode makes the
 * folder on first use, and ShowDialog fails while there is none or it is empty. Play links do not
 * touch the folder here; they go to the manager that the caller passes in. File names on both
 * routes are put into legal form by the host's file path service.
 */
#include "download/CollectionTasks.h"

#include <cstdio>

#include "download/CollectionFolder.h"
#include "download/DownloadingTask.h"
#include "host/IFilePath.h"
#include "host/IMainWindowEx.h"
#include "platform/DebugTrace.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/Barrier.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"

namespace {
constexpr wchar_t kMp4[] = L".MP4";
constexpr wchar_t kLinkSeparator[] = L"||";
constexpr wchar_t kBatchDialog[] = L"BatchDownload.xml";
constexpr wchar_t kBatchDialogOptions[] = L"center=1;modal=1";
constexpr wchar_t kBatchDialogScript[] = L"window.openEx('BatchDownload.xml','', 'center=1;modal=1', {favft:'%d'});";

std::wstring Text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }
const wchar_t* Shown(BSTR s) { return s ? s : L""; }

CComPtr<IFilePath> FilePathService() {
    CComPtr<IFilePath> files;
    GetHostService(kFilePathContract, &files);
    return files;
}

// The host's legal form of name, or name itself when the service gives none.
std::wstring LegalName(IFilePath* files, const std::wstring& name) {
    CComBSTR text(name.c_str());
    // Starting from false means a failed check is treated like an illegal name, and a replacement
    // is asked for.
    VARIANT_BOOL legal = VARIANT_FALSE;
    files->IsLegalFileName(text, &legal);
    if (legal != VARIANT_FALSE) return name;
    CComBSTR replaced;
    if (SUCCEEDED(files->GetLegalFileName(text, &replaced)) && replaced.Length()) return Text(replaced);
    return name;
}

// The extension of name as the service gives it, upper-cased; false when it cannot tell.
bool UpperExtension(IFilePath* files, const std::wstring& name, std::wstring* extension) {
    CComBSTR ext;
    if (FAILED(files->GetFileExtension(CComBSTR(name.c_str()), &ext))) return false;
    *extension = Text(ext);
    // Upper case lets the callers compare with kMp4 directly, so ".mp4" and ".Mp4" count as the
    // same ending.
    if (!extension->empty()) CharUpperBuffW(&(*extension)[0], static_cast<DWORD>(extension->size()));
    return true;
}

bool EndsWithMp4(const std::wstring& name) {
    // The length test comes first, so the pointer never falls before the start of a short name.
    return name.size() >= 4 && _wcsicmp(name.c_str() + name.size() - 4, kMp4) == 0;
}

long ParamNumber(IPlayLinkInfo* link, const wchar_t* name, long absent) {
    CComBSTR value;
    link->GetParam(CComBSTR(name), &value);
    // Missing or empty text gives the absent value, but text that is not a number gives 0 through
    // _wtol.
    return value.Length() ? _wtol(value) : absent;
}
}  // namespace

std::wstring CollectionFileName(BSTR name) {
    std::wstring text = Text(name);
    CComPtr<IFilePath> files = FilePathService();
    if (!files) return text;
    std::wstring extension;
    if (!UpperExtension(files, text, &extension)) return text;
    // The ending is put on before the legal form is taken, so the service judges the name with its
    // extension. If it changes nothing, "pilot" and "pilot.mp4" both end as "pilot", while
    // "pilot.avi" becomes "pilot.avi.MP4" and ends as "pilot.avi".
    if (extension != kMp4) text += kMp4;
    text = LegalName(files, text);
    // The legal form may have lost the ending (a name cut to the longest a file name may be):
    // only a ".MP4" still there is cut, never the name's own characters.
    if (EndsWithMp4(text)) text.resize(text.size() - 4);
    return text;
}

HRESULT CollectionTasks::AddEpisode(const Episode& e, long startMode) noexcept {
    return platform::ComBarrier([&]() -> HRESULT {
        // An extended episode without a collection name gets collection id 0, whatever id came
        // with it; a plain one keeps its id. ShowDialog falls back to the channel id when this id
        // is below 1.
        const long hjId = e.extended && SysStringLen(e.hjName) == 0 ? 0 : e.hjId;
        if (!m_pCollectionFolder) {
            CComObject<CCollectionFolder>* folder = nullptr;
            if (SUCCEEDED(CComObject<CCollectionFolder>::CreateInstance(&folder))) m_pCollectionFolder = folder;
        }
        const std::wstring fileName = CollectionFileName(e.name);
        if (!m_pCollectionFolder) return S_FALSE;
        CComPtr<IDispatch> existing;
        // The lookup returns S_OK for a miss too and leaves the pointer alone, so the null start
        // value of existing is what tells the two apart.
        m_pCollectionFolder->GetCollectionItemByChannelId(e.channelId, &existing);
        if (existing) return S_FALSE;
        CComObject<CDownloadingTask>* object = nullptr;
        if (FAILED(CComObject<CDownloadingTask>::CreateInstance(&object))) return S_FALSE;
        // This reference keeps the new task alive while it is filled in and frees it on an early
        // exit; the folder takes its own when it stores the task.
        CComPtr<IDownloadingTask> task(object);
        if (e.extended)
            DebugTrace(L"[DownloadMgr]AddHjTask:succeed,channelId=%d, channelType=%d, name=%s,ftall=%d,selft=%d",
                       e.channelId, e.channelType, Shown(e.name), e.ft, e.selFt);
        else
            DebugTrace(L"[DownloadMgr]AddHjTask:succeed,channelId=%d, channelType=%d, name=%s", e.channelId,
                       e.channelType, Shown(e.name));
        task->put_channelId(e.channelId);
        task->put_catalogId(e.catalogId);
        task->put_origName(CComBSTR(fileName.c_str()));
        task->put_hjId(hjId);
        task->put_fileFmt(1);
        task->put_channelType(e.channelType);
        if (e.extended) {
            task->put_disableDownload(e.disableDownload);
            task->put_ft(e.ft);
            task->put_selFt(e.selFt);
            std::wstring folderName = Text(e.hjName);
            // Only a named collection with a positive id has its folder name made legal. The name
            // itself is stored unchanged in hjName below.
            CComPtr<IFilePath> files = hjId > 0 && !folderName.empty() ? FilePathService() : nullptr;
            CComBSTR legal;
            if (files && SUCCEEDED(files->GetLegalFileName(e.hjName, &legal))) folderName = Text(legal);
            task->put_hjFolderName(CComBSTR(folderName.c_str()));
            task->put_hjName(e.hjName);
        }
        task->put_startMode(startMode);
        // Empty text leaves the task's flag as it was created. Otherwise "1" sets true, while "0"
        // or text that is not a number sets false.
        if (e.extended && SysStringLen(e.epg))
            task->put_openEpg(_wtol(e.epg) != 0 ? VARIANT_TRUE : VARIANT_FALSE);
        return SUCCEEDED(m_pCollectionFolder->AddToCollection(task)) ? S_OK : S_FALSE;
    });
}

void CollectionTasks::AddPlayLinks(IChannelManagerFactory* factory, BSTR links, IDownloadMgr* mgr) noexcept {
    try {
        const std::wstring text = Text(links);
        size_t start = 0;
        for (;;) {
            const size_t end = text.find(kLinkSeparator, start);
            const std::wstring piece = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
            AddHjPlayLink(factory, CComBSTR(piece.c_str()), mgr);
            if (end == std::wstring::npos) break;
            // Steps over both separator characters: in "ab||cd" end is 2, so the next piece starts
            // at 4.
            start = end + 2;
        }
    } catch (...) {
        // Links handed over before the failure stay added; the remaining ones are dropped.
        DebugTrace(L"[DownloadMgr]play links: out of memory");
    }
}

void AddHjPlayLink(IChannelManagerFactory* factory, BSTR link, IDownloadMgr* mgr) noexcept {
    if (!factory || !link || !mgr) return;
    try {
        CComPtr<IPlayLinkInfo> info;
        if (FAILED(factory->ParsePlayLink(link, &info)) || !info) return;
        VARIANT_BOOL collection = VARIANT_FALSE, vip = VARIANT_FALSE;
        long channelId = 0, catalogId = 0, kind = 0;
        info->IsCollection(&collection);
        info->GetChannelId(&channelId);
        // A link without "i" passes -1 and one without "j" passes 0, so only for "i" can an
        // explicit 0 be told from a missing value.
        const long reserved1 = ParamNumber(info, L"i", -1);
        const long reserved0 = ParamNumber(info, L"j", 0);
        if (collection == VARIANT_TRUE) {
            DebugTrace(L"[DownloadMgr]Handle heji play link. it is a heji, ignore it.id=%d", channelId);
            return;
        }
        info->GetCatalogId(&catalogId);
        info->GetChannelTypeFlag(&vip);
        CComBSTR title;
        info->GetTitle(&title);
        std::wstring name = Text(title);
        // A link without a title is named after its ids: channel 12 in catalog 3 gives
        // "Channel_12_3.mp4".
        if (name.empty()) {
            wchar_t generated[64];
            swprintf(generated, 64, L"Channel_%d_%d.mp4", static_cast<int>(channelId), static_cast<int>(catalogId));
            name = generated;
        }
        if (CComPtr<IFilePath> files = FilePathService()) {
            std::wstring extension;
            UpperExtension(files, name, &extension);
            // Here the ending stays on the name, unlike in CollectionFileName: "clip" becomes
            // "clip.MP4" and "clip.avi" becomes "clip.avi.MP4". An extension the service could not
            // tell is empty and also gets the ending.
            if (extension.empty() ||
                CompareStringW(LOCALE_USER_DEFAULT, 0, extension.c_str(), -1, kMp4, -1) != CSTR_EQUAL)
                name += kMp4;
            name = LegalName(files, name);
        }
        info->GetKind(&kind);
        CComBSTR reserved2(kind == 1 ? L"1" : nullptr);
        mgr->AddHjTask2(channelId, catalogId, 0, vip == VARIANT_TRUE ? 1 : 0, CComBSTR(name.c_str()), CComBSTR(L""), 0,
                        reserved0, reserved1, reserved2, nullptr);
    } catch (...) {
        DebugTrace(L"[DownloadMgr]play link: out of memory");
    }
}

// Answers S_FALSE when the start window is already shown or the login check does not pass, and
// E_FAIL when there are no episodes or a host service is missing. Once opening has been tried the
// answer is S_OK, as the result of the opening call is not looked at.
HRESULT CollectionTasks::ShowDialog(long preferFt, bool startDownloadWndShown, IDownloadMgr* mgr) noexcept {
    return platform::ComBarrier([&]() -> HRESULT {
        if (startDownloadWndShown) return S_FALSE;
        long count = 0;
        if (!m_pCollectionFolder || FAILED(m_pCollectionFolder->get_length(&count)) || count <= 0) return E_FAIL;
        CComPtr<IDispatch> first;
        m_pCollectionFolder->get_item(0, &first);
        CComQIPtr<ITask> task(first);
        long collectionId = 0;
        if (task) {
            // The first episode stands for the whole folder in the login check: its collection id
            // if it has one, else its channel id.
            task->get_hjId(&collectionId);
            if (collectionId < 1) task->get_channelId(&collectionId);
        }
        if (!CheckLoginForDownload(collectionId)) return S_FALSE;
        CComPtr<IMainWindowEx> window;
        if (FAILED(GetHostService(kMainWindowContract, &window)) || !window) return E_FAIL;
        CComBSTR savePath;
        if (mgr) mgr->GetDownloadDefaultSavePath(&savePath);  // settles it on first use; not passed on
        CComPtr<IHostServiceManager> services;
        // Attach takes over the returned reference without adding another. The pointer serves only
        // as a test that the service manager exists.
        services.Attach(GetServiceManager());
        if (!services) return E_FAIL;
        // A negative preferFt means no preference, and the dialog opens without one. Otherwise a
        // script opens it, because the value travels in the script's argument object: 4 gives
        // {favft:'4'}.
        if (preferFt < 0) {
            CComPtr<IDispatch> opened;
            window->OpenWindow(CComBSTR(kBatchDialog), CComBSTR(L""), CComBSTR(kBatchDialogOptions), &opened);
            return S_OK;
        }
        wchar_t script[160];
        swprintf(script, 160, kBatchDialogScript, static_cast<int>(preferFt));
        CComVariant opened;
        ExecMainWindowScript(script, &opened);
        return S_OK;
    });
}

void CollectionTasks::CloseWindows(VARIANT_BOOL close) noexcept {
    std::vector<CComPtr<IDispatch>> windows;
    // The member is emptied before any window is closed, so a close script that calls back in
    // cannot disturb the loop.
    windows.swap(m_vecCollectionWnd);
    if (close != VARIANT_TRUE) return;
    for (const CComPtr<IDispatch>& w : windows) {
        CComVariant ignored;
        InvokeScriptMember(w, L"close", DISPATCH_METHOD, nullptr, 0, &ignored);
    }
}
