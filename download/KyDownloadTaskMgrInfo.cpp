// Download-information requests to the player and their answers.
#include "download/KyDownloadTaskMgr.h"

#include "download/TaskStep.h"
#include "host/IKyPlayOption.h"
#include "module/HostServices.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"

namespace {
constexpr wchar_t kPlayerFrameContract[] = HOST_CONTRACT(L"KyFrame;1");
// The error codes KyPDownloadCallBack records in a pending entry; any other code leaves the
// entry's errorCode as it was.
constexpr long kErrForbidden = 0x10003;
constexpr long kErrNeedVip = 0x10004;
constexpr long kErrDownloadDisabled = 0x10007;
constexpr long kDefinitionSuperHd = 2;

// The player frame's "CreateComponent" with 0: a new VideoInfo object, or null.
CComPtr<IVideoInfo> CreateVideoInfo() {
    CComPtr<IDispatch> frame;
    if (FAILED(GetHostService(kPlayerFrameContract, IID_IDispatch, reinterpret_cast<void**>(&frame))) || !frame)
        return nullptr;
    CComVariant result;
    LPOLESTR name = const_cast<LPOLESTR>(L"CreateComponent");
    DISPID id = DISPID_UNKNOWN;
    if (SUCCEEDED(frame->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id))) {
        CComVariant arg(0L);
        DISPPARAMS params = {&arg, nullptr, 1, 0};
        // The result of Invoke needs no check of its own: after a failure the variant is not a
        // dispatch object, and the test below catches both cases.
        frame->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    }
    if (result.vt != VT_DISPATCH || !result.pdispVal) {
        DebugTrace(L"[DownloadMgr]can not get VideoInfo component, can not download dt, drag.");
        return nullptr;
    }
    CComQIPtr<IVideoInfo> info(result.pdispVal);
    // An object without IVideoInfo gives null here as well. The returned pointer takes its own
    // reference before info lets go of its one.
    return CComPtr<IVideoInfo>(info.p);
}
}  // namespace

// Starts an asynchronous query to the player for one channel. The request object is created,
// configured, started and then kept in m_mapVideoInfo until KyPDownloadCallBack releases it. True
// means a request is under way, whether new or from an earlier call; the strings given back are
// copies the caller must free.
bool CKyDownloadTaskMgr::RequestKyPDownloadInfo(long channelId, long catalogId, long startMode, long openEpg,
                                                BSTR* clientTypeOut, BSTR* vvidOut, long) noexcept {
    if (clientTypeOut) *clientTypeOut = nullptr;
    if (vvidOut) *vvidOut = nullptr;
    // One request per channel: a second one would be started and then dropped without being
    // stopped, and its answer would arrive for a request nobody holds. The caller gets the
    // request under way, with the id its answer will carry.
    auto pending = m_mapVideoInfo.find(channelId);
    if (pending != m_mapVideoInfo.end()) {
        DebugTrace(L"[DownloadMgr]dt,drag request of channelId=%d is under way, not asking again", channelId);
        if (clientTypeOut) *clientTypeOut = pending->second.clientType.Copy();
        if (vvidOut) *vvidOut = pending->second.vvid.Copy();
        return true;
    }
    // Until it is saved, the request lives only in this local, so each early return releases the
    // player object.
    VideoInfoRequest request;
    try {
        request.info = CreateVideoInfo();
    } catch (...) {
        return false;
    }
    if (!request.info) return false;

    // Made once per request; the same client type and id then go to the player, the task and the
    // caller, so that the three agree.
    GetDownloadClientType(&request.clientType);
    NewRequestGuid(&request.vvid);

    CComPtr<ITask> task;
    if (!m_pDownloadingFolder || m_pDownloadingFolder->GetTask(channelId, catalogId, &task) != S_OK || !task) {
        // Emptied before its address is passed again: the address operator of CComPtr expects a
        // null pointer, and a leftover reference would leak.
        task.Release();
        if (m_pFinishFolder) m_pFinishFolder->GetTask(channelId, catalogId, &task);
    }
    if (task) {
        long playInfoState = 0;
        task->get_playInfoState(&playInfoState);
        // A positive state means that information has arrived before; KyPDownloadCallBack sets it
        // to 1 on success.
        if (playInfoState > 0) request.info->SetPlayInfoFlag(-1);
        task->put_ClientType(request.clientType);
        task->put_VVId(request.vvid);
    }

    request.info->SetStartMode(startMode);
    request.info->SetOpenEpg(openEpg ? VARIANT_TRUE : VARIANT_FALSE);
    request.info->SetVVId(request.vvid);
    // Comes after all the settings, since they have to be in place when the request starts. If it
    // fails, nothing is saved and a later call may try again.
    if (FAILED(request.info->RequestDownloadInfo(channelId, catalogId, channelId, 0, request.clientType))) {
        DebugTrace(L"[DownloadMgr]dt,drag start download fail.");
        return false;
    }
    DebugTrace(L"[DownloadMgr]dt,drag download  Start, wait for its result!");
    // Copied before the request is moved into the map, because the local strings cannot be relied
    // on after the move.
    if (clientTypeOut) *clientTypeOut = request.clientType.Copy();
    if (vvidOut) *vvidOut = request.vvid.Copy();
    SaveKyPDownloadInfo(channelId, std::move(request));
    return true;
}

bool CKyDownloadTaskMgr::SaveKyPDownloadInfo(long channelId, VideoInfoRequest request) noexcept {
    DebugTrace(L"[DownmoadMgr]SaveKyPDownloadInfo : channelId=%d", channelId);
    try {
        // emplace does not replace an existing entry: for a channel already present it returns
        // false and the new request is dropped.
        return m_mapVideoInfo.emplace(channelId, std::move(request)).second;
    } catch (...) {
        return false;
    }
}

// Ends the request of a channel, and returns false if there is none.
bool CKyDownloadTaskMgr::ReleaseKyPDownloadInfo(long channelId) noexcept {
    auto it = m_mapVideoInfo.find(channelId);
    if (it == m_mapVideoInfo.end()) return false;
    DebugTrace(L"[DownloadMgr]ReleaseKyPDownloadInfo : channelId=%d", channelId);
    // The object is moved out and the entry erased before Stop and Close, so a nested call for the
    // same channel finds nothing and the object still lives through both calls.
    CComPtr<IVideoInfo> info = std::move(it->second.info);
    m_mapVideoInfo.erase(it);
    if (info) {
        info->Stop();
        info->Close();
    }
    return true;
}

// Searches by channel id alone, without the catalog id. Null covers a missing folder, no match and
// an item that is not an IDownloadingTask.
CComPtr<IDownloadingTask> CKyDownloadTaskMgr::FindDownloadingTask(long channelId) noexcept {
    CComPtr<ITask> item;
    if (!m_pDownloadingFolder || m_pDownloadingFolder->GetItemByChannelId(channelId, &item) != S_OK || !item)
        return nullptr;
    CComQIPtr<IDownloadingTask> task(item);
    return CComPtr<IDownloadingTask>(task.p);
}

// Receives the player's answer. An object with IKyPlayOption means success, and aErrCode is read
// only without one. In both cases an entry in m_mapPreDownloadInfo means the task is not built
// yet, so the outcome is stored there for later; otherwise it is applied to the task in the
// downloading folder.
STDMETHODIMP CKyDownloadTaskMgr::KyPDownloadCallBack(long aChannelId, long aErrCode, IDispatch* pDisp, VARIANT*,
                                                     VARIANT*) {
    DebugTrace(L"[DownloadMgr]KyP download return, release KyP download obj first, channelId=%d", aChannelId);
    // Done first on success and failure alike; otherwise a new request for this channel would be
    // taken for one still under way.
    ReleaseKyPDownloadInfo(aChannelId);
    CComQIPtr<IKyPlayOption> option(pDisp);
    auto pre = m_mapPreDownloadInfo.find(aChannelId);

    if (option) {
        long definition = 0;
        option->GetDefinitionType(&definition);
        const DWORD tick = GetTickCount();
        DebugTrace(L"[DownloadMgr]KyP download succeed!channelId=%d", aChannelId);
        if (pre != m_mapPreDownloadInfo.end()) {
            DebugTrace(L"[DownloadMgr]PreDownloadInfo exists, download item not constructed yet!now set info.");
            pre->second.infoValid = true;
            pre->second.playOption = pDisp;
            pre->second.tkCount = tick;
            if (definition == kDefinitionSuperHd) {
                DebugTrace(L"[DownloadMgr]modify channel type:superhd");
                // Sets one bit and keeps the others: a type of 1 becomes 3, and a type of 2 stays
                // 2.
                pre->second.channelType |= 2;
            }
            // The pending case ends here: the dialog is refreshed, and no download is started from
            // this method.
            UpdateNewDownloadDialog(aChannelId, 0.0);
            return S_OK;
        }
        DebugTrace(L"[DownloadMgr]PreDownloadInfo not exists, download item was already constructed!");
        CComPtr<IDownloadingTask> task = FindDownloadingTask(aChannelId);
        if (!task) return S_OK;
        task->put_playInfoState(1);
        task->put_disableDownload(0);
        long hjId = 0;
        task->get_hjId(&hjId);
        // A positive id the task already has is kept; only a missing one is filled from the play
        // option.
        if (hjId <= 0) {
            long collectionId = 0;
            option->GetCollectionId(&collectionId);
            task->put_hjId(collectionId);
        }
        long step = 0;
        task->get_curState(&step);
        // A paused or waiting task keeps its step: the flags above are updated, but it gets
        // neither the play option nor a start from this answer.
        if (step == kTaskStepPaused || step == kTaskStepWaiting) {
            DebugTrace(L"[DownloadMgr]current state is %s.", step == kTaskStepPaused ? L"PAUSE" : L"WAIT");
            return S_OK;
        }
        if (definition == kDefinitionSuperHd) {
            DebugTrace(L"[DownloadMgr]KyP define this channel to be SuperHD, set channelType.");
            task->AppendChannelType(2);
        }
        DebugTrace(L"[DownloadMgr]download item was already constructed, user click ok before KyP downloadcallback or continue download?");
        // The option and its tick are handed over before StartDownload, so the task starts with
        // the fresh answer.
        task->put_PlayOption(pDisp);
        task->put_tkCount(static_cast<long>(tick));
        // Anything but S_OK, S_FALSE included, marks the task as failed.
        if (task->StartDownload() != S_OK) {
            DebugTrace(L"[DownloadMgr]StartDownlaod 失败，改变状态");
            task->SetDownloadingStep(kTaskStepFailed);
        }
        return S_OK;
    }

    // Looked up before the branch because both sides use it: a pending entry and a listed task can
    // exist for the same channel.
    CComPtr<IDownloadingTask> task = FindDownloadingTask(aChannelId);
    if (pre != m_mapPreDownloadInfo.end()) {
        DebugTrace(L"[DownloadMgr]KyP download failed, download item was not constructed, set KyP download failed, when download item is constructed, set its state fail");
        // Tells whoever builds the task from this entry that no usable play information came.
        pre->second.infoValid = false;
        switch (aErrCode) {
        case kErrNeedVip:
            pre->second.errorCode = kErrNeedVip;
            if (task) {
                DebugTrace(L"[DownloadMgr]KyP download fail, and the channel need VIP, set channeltype width VIP");
                // Applied to a task already in the list; the pending entry carries the condition
                // through its error code instead.
                task->AppendChannelType(1);
            }
            break;
        case kErrForbidden:
            pre->second.errorCode = kErrForbidden;
            DebugTrace(L"[DownloadMgr]KyP download fail, the channel is forbidden.");
            break;
        case kErrDownloadDisabled:
            pre->second.errorCode = kErrDownloadDisabled;
            DebugTrace(L"[DownloadMgr]KyP download fail, playinfo tell me its a disableDownlaod channel");
            break;
        default:
            break;
        }
    } else if (task) {
        // The opposite of the success path, which sets this flag back to 0.
        if (aErrCode == kErrDownloadDisabled) task->put_disableDownload(1);
        DebugTrace(L"[DownloadMgr]KyP download failed, download item was constructed, set channel download state to FAIL");
        task->SetDownloadingStep(kTaskStepFailed);
    }
    DebugTrace(L"[DownloadMgr]KyP download fail, begin next wait task.");
    // Runs after every failed answer, even with neither an entry nor a task. The failed step has
    // been set by then, so this task is already marked when the next one is chosen.
    BeginNextWaitTask();
    return S_OK;
}
