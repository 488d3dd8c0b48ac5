/*
 * Plays a download task through the host's player. PlayDownloadTask obtains the player, copies the
 * task's properties into a PlayValues and chooses by task type: an unfinished task is played
 * online, a finished one from its file, and if that file is no longer valid the user is asked
 * whether to download it again. PlayTaskOnline goes straight to the online route with a
 * playing-info object from its caller. Both entry points run their work inside ComBarrier.
 */
#include "download/TaskPlayback.h"

#include "download/DownloadApi.h"
#include "host/IChannelManagerFactory.h"
#include "host/IKyP.h"
#include "module/HostLog.h"
#include "platform/DebugTrace.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/Barrier.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/ComVariant.h"

namespace {
constexpr wchar_t kPlayerFrameContract[] = HOST_CONTRACT(L"KyFrame;1");
constexpr wchar_t kFileGoneQuestion[] = L"对应文件已被删除或移动,您要重新下载吗？";
constexpr long kFlagWord = static_cast<long>(0x80000000);
constexpr long kPlayIndex = 0;

// What PlayTask reads from a task, in the order it reads it.
struct PlayValues {
    CComBSTR savePath, origName, hjName;
    long taskType = 0, channelId = 0, catalogId = 0, channelType = 0, startMode = 0, hjId = 0;
    long ft = 0, selFt = -1, vtp = 0;
    VARIANT_BOOL openEpg = VARIANT_FALSE;
};

// Results of the getters are ignored, so one that fails without writing leaves the default from
// PlayValues, such as -1 for selFt. The save path is not read here: PlayBody fetches it
// beforehand, and online play does not use it.
void ReadValues(ITask* task, PlayValues* v) {
    task->get_taskType(&v->taskType);
    task->get_channelId(&v->channelId);
    task->get_catalogId(&v->catalogId);
    task->get_channelType(&v->channelType);
    task->get_startMode(&v->startMode);
    task->get_hjId(&v->hjId);
    task->get_origName(&v->origName);
    task->get_hjName(&v->hjName);
    task->get_ft(&v->ft);
    task->get_selFt(&v->selFt);
    task->get_vtp(&v->vtp);
    task->get_openEpg(&v->openEpg);
}

// Gives null when item is null or lacks the interface, so callers must test the result.
// QueryInterface has already counted the reference it stores in info, so no further AddRef is
// needed.
CComPtr<IKyPPlayingInfo> AsPlayingInfo(IUnknown* item) {
    CComPtr<IKyPPlayingInfo> info;
    if (item) item->QueryInterface(__uuidof(IKyPPlayingInfo), reinterpret_cast<void**>(&info));
    return info;
}

// Looks at the lowest bit alone: 5 gives 1 and 4 gives 0.
long FirstBit(long channelType) { return (channelType & 1) ? 1 : 0; }

HRESULT PlayOnline(IKyPPlayingInfo* info, const PlayValues& v, long source) {
    info->BeginPlayItems();
    info->SetStartMode(v.startMode);
    // Without a positive hjId, neither the collection mark nor the name is set on info.
    if (v.hjId > 0) {
        info->SetCollectionMark(-1);
        info->SetCollectionName(v.hjName);
    }
    CComPtr<IUnknown> added;
    // The catalogue comes before the channel here. Both are long, so the compiler would not notice
    // them being swapped.
    info->AddOnlineItem(v.catalogId, v.channelId, 0, 0, &added);
    // If no usable item comes back, its settings are skipped and play still goes ahead, whereas
    // PlayLocalFile gives up in that case.
    if (CComPtr<IKyPPlayingInfo> item = AsPlayingInfo(added)) {
        item->SetCollectionId(v.hjId);
        item->SetFlagWord(kFlagWord);
        item->SetProgrammeName(v.origName);
        item->SetSelectedFormat(v.selFt);
        item->SetFormat(v.ft);
        item->SetVtp(v.vtp);
        item->SetFirstBitFlag(FirstBit(v.channelType));
        item->SetProgrammeGuide(v.openEpg);
    }
    CComPtr<IKyP> player;
    // S_FALSE is a success code, so a caller has to compare with S_OK to learn that nothing was
    // played; FAILED does not show it.
    if (FAILED(GetHostService(kPlayerServiceName, &player)) || !player) {
        DebugTrace(L"[DownloadHost]play online, get KyP fail.");
        return S_FALSE;
    }
    player->Play(source, kPlayIndex);
    DebugTrace(L"[DownloadHost]play online, source=%d, playIndex=%d", static_cast<int>(source), kPlayIndex);
    return S_OK;
}

void PlayLocalFile(IKyPPlayingInfo* info, IKyP* player, const PlayValues& v, long source) {
    DebugTrace(L"[DownloadHost]play local file. path=%s，src=%d", v.savePath.m_str, static_cast<int>(source));
    info->BeginPlayItems();
    CComPtr<IUnknown> added;
    info->AddLocalItem(v.savePath, &added);
    CComPtr<IKyPPlayingInfo> item = AsPlayingInfo(added);
    // Without the item nothing is played and the local list is not refreshed, yet PlayBody still
    // returns S_OK.
    if (!item) return;
    item->SetChannelId(v.channelId);
    item->SetCatalogId(v.catalogId);
    item->SetStartMode(v.startMode);
    item->SetProgrammeName(v.origName);
    item->SetCollectionId(v.hjId);
    item->SetFlagWord(kFlagWord);
    item->SetFirstBitFlag(FirstBit(v.channelType));
    item->SetFormat(v.ft);
    item->SetSelectedFormat(v.selFt);
    item->SetVtp(v.vtp);
    item->SetPlayChannelId(v.channelId);
    DebugTrace(L"PlayFile::chId=%d, catalogId=%d, hjId=%d", static_cast<int>(v.channelId),
               static_cast<int>(v.catalogId), static_cast<int>(v.hjId));
    item->SetMark(-1);
    item->SetCollectionMark(0);
    if (v.hjId > 0) item->SetCollectionName(v.hjName);
    item->SetSelectedFormat(v.selFt);
    item->SetFormat(v.ft);
    item->SetVtp(v.vtp);
    item->SetProgrammeGuide(v.openEpg);
    player->Play(source, kPlayIndex);
    NotifyLocalFilesChanged();
}

// S_FALSE marks the cases with no player, no save path, no playing-info object or a failed
// download. S_OK does not prove that something was played: it is also returned for an object that
// is not a task and for an unknown task type.
HRESULT PlayBody(IDispatch* pTask, long source, IDownloadMgr* mgr) {
    CComPtr<IKyP> player;
    if (FAILED(GetCreatedPlayer(&player))) {
        VYRO_LOG(1, L"[DownloadHost]can not get KyP object, no player.");
        return S_FALSE;
    }
    if (!player) return S_FALSE;
    CComQIPtr<ITask> task(pTask);
    if (!task) return S_OK;
    PlayValues v;
    task->get_savePath(&v.savePath);
    VYRO_LOG(1, L"[DownloadMgr]play file, save path=%s.", v.savePath.m_str ? v.savePath.m_str : L"");
    // This test comes before the type is known, so a task still downloading needs a save path too,
    // although it is then played online.
    if (!v.savePath.Length()) {
        VYRO_LOG(1, L"[DownloadMgr]save path is null.");
        return S_FALSE;
    }
    ReadValues(task, &v);
    CComPtr<IKyPPlayingInfo> info;
    if (FAILED(GetKyPObject(&info)) || !info) return S_FALSE;
    if (v.taskType == kTaskTypeDownloading) {
        CComQIPtr<IDownloadingTask> downloading(task);
        long step = 0;
        // Only a state that was read and says failed stops playback. If the state cannot be read,
        // online play is tried anyway.
        if (downloading && SUCCEEDED(downloading->get_curState(&step)) && step == kTaskStepFailed) return S_FALSE;
        return PlayOnline(info, v, source);
    }
    if (v.taskType != kTaskTypeFinished) return S_OK;
    // The path was found to be non-empty above, so the string is built from a valid pointer and
    // its exact length.
    if (IsDownloadFileValid(std::wstring(v.savePath, v.savePath.Length()))) {
        PlayLocalFile(info, player, v, source);
        return S_OK;
    }
    // Starts at 0 so that a null mgr, or a dialog that writes nothing, counts as a refusal;
    // ReDownload needs an answer of exactly 1.
    long answer = 0;
    if (mgr) mgr->showTipDlg(1, 1, CComBSTR(kFileGoneQuestion), &answer);
    CComQIPtr<IFinishTask> finished(task);
    if (answer == 1 && finished) {
        DebugTrace(L"[DownloadHost]user select to re-download");
        finished->ReDownload();
    }
    return S_OK;
}
}  // namespace

HRESULT GetCreatedPlayer(IKyP** player) noexcept {
    if (!player) return E_POINTER;
    *player = nullptr;
    CComPtr<IDispatch> frame;
    if (SUCCEEDED(GetHostService(kPlayerFrameContract, IID_IDispatch, reinterpret_cast<void**>(&frame))) && frame) {
        CComVariant ignored;
        // The outcome of the script call is ignored. Whether a player exists is settled by the
        // service lookup below, which also runs when there is no frame.
        InvokeScriptMember(frame, L"CreatePlayer", DISPATCH_METHOD, nullptr, 0, &ignored);
    }
    return GetHostService(kPlayerServiceName, player);
}

HRESULT PlayTaskOnline(IKyPPlayingInfo* info, ITask* task, long source) noexcept {
    // Checked here because PlayOnline and ReadValues use both pointers without testing them.
    if (!info || !task) return E_POINTER;
    return platform::ComBarrier([&]() -> HRESULT {
        PlayValues v;
        ReadValues(task, &v);
        return PlayOnline(info, v, source);
    });
}

HRESULT PlayDownloadTask(IDispatch* task, long source, IDownloadMgr* mgr) noexcept {
    return platform::ComBarrier([&]() -> HRESULT { return PlayBody(task, source, mgr); });
}

// Best effort: a missing service or interface ends the call silently, because there is no result
// through which the caller could learn of it.
void NotifyLocalFilesChanged() noexcept {
    CComPtr<IChannelManagerFactory> factory;
    if (FAILED(GetHostService(kChannelManagerFactoryContract, &factory)) || !factory) return;
    CComPtr<IChannelManager> manager;
    if (FAILED(factory->GetChannelManager(&manager)) || !manager) return;
    CComPtr<IDispatch> object;
    if (FAILED(manager->GetLocalList(&object)) || !object) return;
    CComPtr<IChannelLocalList> local;
    if (FAILED(object->QueryInterface(__uuidof(IChannelLocalList), reinterpret_cast<void**>(&local))) || !local)
        return;
    local->Refresh();
}
