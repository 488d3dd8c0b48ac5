// The bodies of the playlist's commands: detail, favourites, downloads, sharing, reverse
// order. Every text that comes from the host's data and goes into a script for the main
// window is quoted as a script string literal; numbers go in as numbers.
#include "playlist/PlayListWnd.h"

#include <string>

#include "host/ICatalogInfo.h"
#include "host/ICloudTaskInfo.h"
#include "host/IKyFrame.h"
#include "host/ILocalChannelManager.h"
#include "host/IPassport.h"
#include "module/HostLog.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "tamrel.h"

namespace {

constexpr wchar_t kDownloadMgrContract[] = HOST_CONTRACT(L"chDownloadMgr;1");
constexpr long kEpisodeList = 11;
// The favourites store's source value for an entry added from the side panel.
constexpr long kFavoriteSourceSidePanel = 3;
constexpr wchar_t kShareLoginTip[] = L"\u767b\u5f55\u540e\u5373\u53ef\u5206\u4eab\u6b64\u89c6\u9891";
constexpr wchar_t kSignInScript[] = L"window.showModalDialog('signin2.xml');";

// Takes the length from the BSTR itself, so a null pointer gives an empty string and embedded zero
// characters survive.
std::wstring FromBstr(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// A field of a favourite's record text: the host splits the text at "|", so a bar inside a
// field would move every later field. A title keeps its look with the full-width bar; a link
// gets the bar's percent form, which names the same address.
std::wstring RecordField(BSTR text, const wchar_t* bar) {
    std::wstring field;
    for (const wchar_t c : FromBstr(text)) {
        if (c == L'|') field += bar;
        else field += c;
    }
    return field;
}

// "1|sub id|sub list|title|link|value" of a channel addressed by its sub id; empty otherwise.
std::wstring MakeFavoriteRecordText(IChannelInfo* channel) {
    // A failed flag query counts as "not addressed by sub id", and the caller then stores an empty
    // record text.
    VARIANT_BOOL flag = VARIANT_FALSE;
    if (FAILED(channel->GetSubIdFlag(&flag)) || !IsHostTrue(flag)) return std::wstring();
    long subId = 0, subList = 0, value = 0;
    CComBSTR title, link;
    channel->GetSubId(&subId);
    channel->GetSubListId(&subList);
    channel->GetSubTitle(&title);
    channel->GetLinkText(&link);
    channel->GetSubValue(&value);
    return L"1|" + std::to_wstring(subId) + L"|" + std::to_wstring(subList) + L"|" + RecordField(title, L"\uFF5C") +
           L"|" + RecordField(link, L"%7C") + L"|" + std::to_wstring(value);
}

// Logs a failing script here, so that the share commands can go on without looking at the result.
HRESULT RunScript(const std::wstring& script) noexcept {
    CComVariant ignored;
    const HRESULT hr = ExecMainWindowScript(script.c_str(), &ignored);
    if (FAILED(hr)) VYRO_LOG(2, L"PlayList::the main window's script failed (0x%08lx)", static_cast<unsigned long>(hr));
    return hr;
}

// Looks the row up again, so a row that has left the list since the command began is skipped.
void RedrawRow(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    const int index = ctrl->Model().GetItemIndex(row);
    if (index >= 0) ctrl->Model().RedrawItems(index, index);
}

// Expects a kind that has already gone through MapCatalogKind, not the raw one from
// GetParentCatalogKind. The range 1 to 3 decides both what a favourite stands for and whether the
// detail view gets a collection id.
bool IsMappedCatalog(long kind) noexcept { return kind >= 1 && kind <= 3; }

}  // namespace

// --- Favourites ----------------------------------------------------------------------------------

bool CPlayListWnd::GetFavoriteTarget(CReportCtrl3* ctrl, HRPTITEM row, IChannelInfo** channel,
                                     VARIANT_BOOL* collection, bool* forProgramme) noexcept {
    *channel = nullptr;
    *collection = VARIANT_FALSE;
    *forProgramme = false;
    // Decides whether the favourite is the row itself or the programme above it. On success
    // *channel holds a reference the caller must release; the outputs are reset first, so a
    // refused row leaves no stale answer.
    const HRPTITEM top = GetTopLevelItem(ctrl, row);
    bool programme = false;
    if (!IsStandaloneChannelType(GetTopChannelType(ctrl, row))) {
        // An episode inside a programme's own catalogues stands for the programme; one under a
        // catalogue of its own kind (and a recommended programme's) stands for itself.
        if (!IsMappedCatalog(MapCatalogKind(GetParentCatalogKind(ctrl, row)))) programme = true;
        if (GetNodeType(ctrl, top) == NODE_RECOMMENDED) programme = false;
    }
    // Outside the live TV list this overrides the choice made above for rows at model level 2. Two
    // different levels are compared: the model's depth, and the class's own GetItemLevel, which
    // alone tells a parent row from the others here.
    if (m_listType != LISTTYPE_LIVETV && ctrl->Model().GetItemLevel(ctrl->Model().GetItemIndex(row)) == 2) {
        programme = GetItemLevel(ctrl, row) == ROWLEVEL_PARENT;
    }
    if (FAILED(QueryRowNode(ctrl, programme ? top : row, channel)) || !*channel) return false;
    *forProgramme = programme;
    // A channel standing for itself is kept by its own collection flag, the flag it is found
    // and removed by.
    if (programme) *collection = VARIANT_TRUE;
    else (*channel)->GetIsCollection(collection);
    return true;
}

// Adds or removes the favourite that GetFavoriteTarget picks for the row, then brings the list up
// to date. A result of 0 means that the row was refused, memory ran out or the store rejected the
// entry.
int CPlayListWnd::ChangeFavorite(CReportCtrl3* ctrl, HRPTITEM row, bool add) noexcept {
    if (!ctrl || !row || ctrl->Model().GetItemIndex(row) < 0) return 0;
    {
        // Lets only channel and catalogue rows through. The two objects serve as a test and are
        // released with the block; the channel to keep is looked up separately, as it may belong
        // to the top-level row.
        CComPtr<IChannelInfo> isChannel;
        CComPtr<ICatalogInfo> isCatalog;
        if (FAILED(QueryRowNode(ctrl, row, &isChannel)) && FAILED(QueryRowNode(ctrl, row, &isCatalog))) return 0;
    }
    CComPtr<IChannelInfo> channel;
    VARIANT_BOOL collection = VARIANT_FALSE;
    bool forProgramme = false;
    if (!GetFavoriteTarget(ctrl, row, &channel, &collection, &forProgramme)) {
        // A catalogue that stands for itself has no record of its own to keep.
        VYRO_LOG(1, L"PlayList::ChangeFavorite: the row has no channel to keep, nothing done");
        return 0;
    }
    CComPtr<ILocalChannelManager> store;
    // Taken before the store is called, because a favourite change can reach the host's script and
    // this window may be gone when the call returns.
    AliveGuard alive(*this);
    if (GetFavoriteList(&store) && store) {
        long id = 0;
        channel->GetId(&id);
        if (!add) {
            // Removal asks for the channel's own flag again, since collection is VARIANT_TRUE
            // whenever the programme was chosen, whatever the channel itself says.
            VARIANT_BOOL own = VARIANT_FALSE;
            channel->GetIsCollection(&own);
            store->RemoveItem(own, id, -1, -1);
        } else {
            // The method is noexcept, so a failed allocation has to be caught here; nothing has
            // been stored yet at this point.
            std::wstring recordText;
            try {
                recordText = MakeFavoriteRecordText(channel);
            } catch (...) {
                VYRO_LOG(2, L"PlayList::ChangeFavorite: out of memory");
                return 0;
            }
            long catalogId = 0, type = 0, flagA = 0, value = 0, flagB = 0, episodeId = 0, category = 0;
            long startMode = 0, disabled = 0, collectionId = 0, reserved = 0;
            CComBSTR name, episodeName;
            channel->GetCatalogId(&catalogId);
            channel->GetName(&name);
            channel->GetChannelType(&type);
            channel->GetDownloadFlagA(&flagA);
            channel->GetRecordValue(&value);
            channel->GetDownloadFlagB(&flagB);
            channel->GetCategory(&category);
            channel->GetStartMode(&startMode);
            channel->GetDownloadDisabled(&disabled);
            channel->GetCollectionId(&collectionId);
            channel->GetDownloadReserved(&reserved);
            // A single episode standing for itself is its own episode: with id 42, both the id and
            // the episode id go in as 42. A programme or collection passes on the episode its
            // channel names.
            if (collection == VARIANT_FALSE && !forProgramme) {
                episodeId = id;
                episodeName = name;
            } else {
                channel->GetEpisodeId(&episodeId);
                channel->GetEpisodeName(&episodeName);
            }
            CComBSTR text(recordText.c_str()), empty(L"");
            const HRESULT hr = store->AddItem(collection, catalogId, id, name, type, flagA, value, flagB, episodeName,
                                              episodeId, category, startMode, disabled, collectionId, reserved,
                                              kFavoriteSourceSidePanel, empty, text, 0, 0);
            if (FAILED(hr)) {
                VYRO_LOG(2, L"PlayList::ChangeFavorite: the store refused %ld (0x%08lx)", id,
                         static_cast<unsigned long>(hr));
                return 0;
            }
        }
        // The control is fetched again because the old pointer may have died during the store
        // call. The result is 1 even when the window is gone, as the store call has already been
        // made.
        if (!alive || !(ctrl = GetReportCtrl())) return 1;
        long count = -1;
        // With the favourites on show and none left in the store, the list is filtered anew. That
        // can replace rows and control as well, so both are checked once more before the redraw.
        if (SUCCEEDED(store->GetCount(&count)) && count == 0 && m_listType == LISTTYPE_FAVORITES) {
            FilterList(LISTTYPE_FAVORITES, true);
            if (!alive || !(ctrl = GetReportCtrl())) return 1;
        }
    }
    // The row may have gone in the filtering above; RedrawRow then finds no index and does
    // nothing.
    RedrawRow(ctrl, row);
    return 1;
}

// --- Downloads -----------------------------------------------------------------------------------

void CPlayListWnd::AddEpisodeTask(IDownloadMgr* manager, IChannelInfo* episode, BSTR collectionName, bool prefix,
                                  long disabledDefault) noexcept {
    long id = 0, catalogId = 0, collectionId = 0, flagA = 0, flagB = 0, reserved = 0;
    // Stands in for the channel's value if the getter below fails without writing its output.
    long disabled = disabledDefault;
    CComBSTR name;
    episode->GetId(&id);
    episode->GetCatalogId(&catalogId);
    episode->GetCollectionId(&collectionId);
    episode->GetDownloadFlagA(&flagA);
    episode->GetDownloadFlagB(&flagB);
    episode->GetName(&name);
    episode->GetDownloadDisabled(&disabled);
    episode->GetDownloadReserved(&reserved);
    // Two independent bits: flag A above 0 sets 1, flag B equal to 2 sets 2. So A = 3 with B = 2
    // gives 3, A = 0 with B = 2 gives 2, and A = 1 with B = 1 gives 1.
    const long type = (flagA > 0 ? 1 : 0) | (flagB == 2 ? 2 : 0);
    CComBSTR taskName;
    // With the prefix, episode "Part 1" of "Show" becomes "Show - Part 1". SysStringLen takes a
    // null name as length 0, so a programme without a name leaves the plain episode name and no
    // stray dash.
    if (prefix && SysStringLen(collectionName) > 0) {
        taskName = collectionName;
        taskName.Append(L" - ");
        taskName.Append(name);
    } else {
        taskName = name;
    }
    manager->AddHjTask2(id, catalogId, collectionId, type, taskName, collectionName, disabled, reserved, -1, nullptr,
                        nullptr);
}

// Sends one episode to the download manager at once, or a whole programme as soon as its episodes
// are known. The result is 1 only on the programme's path; 0 is also what a single episode returns
// after its dialog was shown, so it does not signal failure by itself.
int CPlayListWnd::DownloadItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row) return 0;
    CReportModel& model = ctrl->Model();
    const int index = model.GetItemIndex(row);
    if (index < 0) return 0;
    CComPtr<IChannelInfo> channel;
    QueryRowNode(ctrl, row, &channel);
    VARIANT_BOOL collection = VARIANT_FALSE;
    if (channel) channel->GetIsCollection(&collection);

    if (GetItemLevel(ctrl, row) == ROWLEVEL_LEAF && channel && !IsHostTrue(collection)) {
        // One episode: the collection dialog shows it alone.
        bool prefix = false;
        const HRPTITEM parent = model.GetNextItem(row, RPTGN_PARENT);
        // The programme's name goes in front when the parent row is no catalogue or is one with id
        // 0. An episode under a catalogue with id 5 keeps its plain name, as does one whose
        // catalogue fails to tell its id.
        if (!IsStandaloneChannelType(GetTopChannelType(ctrl, row)) && parent) {
            CComPtr<ICatalogInfo> catalog;
            long value = 0;
            if (FAILED(QueryRowNode(ctrl, parent, &catalog)) || !catalog) prefix = true;
            else prefix = SUCCEEDED(catalog->GetId(&value)) && value == 0;
        }
        CComBSTR collectionName;
        CComPtr<IChannelInfo> programme;
        // If the top-level row holds no channel the name stays null, and AddEpisodeTask copes with
        // that.
        if (SUCCEEDED(QueryRowNode(ctrl, GetTopLevelItem(ctrl, row), &programme)) && programme) {
            programme->GetName(&collectionName);
        }
        CComPtr<IDownloadMgr> manager;
        if (FAILED(GetHostService(kDownloadMgrContract, &manager)) || !manager) return 0;
        AddEpisodeTask(manager, channel, collectionName, prefix, -1);
        manager->ShowCollectionDlg(-1);
        return 0;
    }

    // A programme (or a row without a channel): every episode, once its list is here.
    bool fetch = false;
    long id = 0, subList = 0;
    if (channel) {
        channel->GetId(&id);
        channel->GetSubListId(&subList);
    }
    // Only a collapsed channel row at model level 2 is checked for missing episodes. An expired
    // list is fetched again; one still valid but without child rows is filled from the cache, or
    // fetched if the cache has none. Other rows go straight to DownloadAllEpisodes with the
    // children they have.
    if (channel && model.GetItemLevel(index) == 2 && !model.IsItemExpanded(index) && m_channelManager) {
        VARIANT_BOOL expired = VARIANT_FALSE;
        if (SUCCEEDED(m_channelManager->IsListExpired(kEpisodeList, subList, id, &expired)) && IsHostTrue(expired)) {
            fetch = true;
        } else if (!model.ItemHasChildren(row)) {
            CComPtr<IDispatch> cached;
            m_channelManager->GetList(kEpisodeList, subList, id, &cached);
            // A null or unsuitable object gives a null list here, so a failed GetList ends in a
            // fetch too.
            CComQIPtr<INodeCollection> list(cached);
            if (!list) fetch = true;
            else RefreshItem(ctrl, list, row);
        }
    }
    if (fetch) {
        try {
            // The id is noted before the fetch starts, so that the request is already on record
            // whenever the list arrives. If it cannot be noted, no fetch is started.
            m_pendingDownloads.insert(id);
        } catch (...) {
            VYRO_LOG(2, L"PlayList::download of %ld not queued: out of memory", id);
            return 0;
        }
        StartItemDownload(ctrl, row, id, subList, false, false);
        return 1;
    }
    int count = 0;
    DownloadAllEpisodes(ctrl, row, &count);
    return 1;
}

// --- Detail and sharing --------------------------------------------------------------------------

int CPlayListWnd::ShowItemDetail(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row) return 0;
    CComPtr<IChannelInfo> channel;
    // A row without a channel of its own, such as a catalogue, shows the detail of its top-level
    // programme.
    if ((FAILED(QueryRowNode(ctrl, row, &channel)) || !channel) &&
        (FAILED(QueryRowNode(ctrl, GetTopLevelItem(ctrl, row), &channel)) || !channel)) {
        return 0;
    }
    CComPtr<IDispatch> mainWindow;
    if (FAILED(GetMainWindow(&mainWindow)) || !mainWindow) return 0;
    long collectionId = 0, id = 0;
    channel->GetId(&id);
    // The collection id stays 0 for a standalone channel type and for an episode under a catalogue
    // of mapped kind 1 to 3; such a channel is shown by its own id alone.
    if (!IsStandaloneChannelType(GetTopChannelType(ctrl, row)) &&
        !IsMappedCatalog(MapCatalogKind(GetParentCatalogKind(ctrl, row)))) {
        channel->GetCollectionId(&collectionId);
    }
    // Filled by hand without VariantInit or a later clear: both fields that matter are set, and a
    // VT_I4 value owns nothing.
    VARIANT args[2];
    args[0].vt = VT_I4;
    args[0].lVal = id;
    args[1].vt = VT_I4;
    args[1].lVal = collectionId;
    CComVariant ignored;
    InvokeScriptMember(mainWindow, L"infobtnfunc2", DISPATCH_METHOD, args, 2, &ignored);
    return 1;
}

// Shares a row through the main window's dialog. Cloud rows branch off to ShareCloudItem before
// the login check; the rest work out their ids first, since the sign-in dialog may outlast the
// rows.
int CPlayListWnd::ShareItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row) return 0;
    CComPtr<IChannelInfo> channel;
    CComPtr<ICloudTaskInfo> task;
    bool episode = false;
    if (SUCCEEDED(QueryRowNode(ctrl, row, &task)) && task) return ShareCloudItem(ctrl, row);
    if (SUCCEEDED(QueryRowNode(ctrl, row, &channel)) && channel) {
        VARIANT_BOOL cloud = VARIANT_FALSE;
        if (SUCCEEDED(channel->GetIsCloudItem(&cloud)) && IsHostTrue(cloud)) return ShareCloudItem(ctrl, row);
    } else {
        // A catalogue shares its programme, as one of its episodes.
        if (FAILED(QueryRowNode(ctrl, GetTopLevelItem(ctrl, row), &channel)) || !channel) return 0;
        episode = true;
    }
    long id = 0, catalogId = 0, ownCollection = 0;
    channel->GetId(&id);
    channel->GetCatalogId(&catalogId);
    channel->GetCollectionId(&ownCollection);
    // Kept apart because id may become the collection's below, while the comparison with what is
    // playing needs the channel's own id.
    const long sharedChannel = id;
    if (!IsStandaloneChannelType(GetTopChannelType(ctrl, row))) {
        const long kind = GetParentCatalogKind(ctrl, row);
        // For channel 42 in collection 7 the dialog gets Id 7 here, but Id 42 under a catalogue
        // whose kind maps to anything other than 0. Both are marked as episodes by the test
        // further down. Without a collection the id stays 42.
        if (kind == -1 || MapCatalogKind(kind) == 0) {
            if (ownCollection > 0) {
                id = ownCollection;
                episode = true;
            }
        }
    }
    if (ownCollection > 0) episode = true;

    AliveGuard alive(*this);
    CComPtr<IPassport> passport;
    if (FAILED(GetHostService(kPassportContract, &passport)) || !passport) return 0;
    // State 0 is the one that lets the share go on. Starting at 1 makes a failed query count as
    // not signed in.
    long login = 1;
    passport->GetLoginState(&login);
    if (login != 0) {
        CComBSTR tip(kShareLoginTip);
        passport->SetLoginTip(tip);
        // The state is asked again once the script returns, with login set back to 1 so that a
        // failed query cannot pass. A user who closed the dialog without signing in ends the
        // command here.
        RunScript(kSignInScript);
        login = 1;
        passport->GetLoginState(&login);
        if (login != 0) return 0;
    }
    // The window may have been destroyed during the sign-in; from here on its own methods are used
    // again.
    if (!alive) return 0;
    CComPtr<IUnknown> pictures;
    // The service is asked for only to see that it exists; none of its methods is called here.
    if (SUCCEEDED(GetHostService(kShareWithPicContract, IID_IUnknown, reinterpret_cast<void**>(&pictures))) &&
        pictures) {
        // Sharing what plays: the frame's picture of it goes with the share.
        long playing = 0, programme = 0, state = -1;
        QueryPlayingIds(&playing, &programme, &state);
        CComPtr<IMFrame> frame;
        // The picture is taken only if the shared channel is the one playing, in state 0, 2 or 3.
        // Without a frame the share simply goes on without it.
        if (playing == sharedChannel && (state == 0 || state == 2 || state == 3) &&
            SUCCEEDED(GetHostService(kMainFrameContract, &frame)) && frame) {
            frame->CaptureSharePicture();
            if (!alive) return 0;
        }
    }
    wchar_t script[160];
    // The fixed text takes 82 characters and a long at most 11 on Windows, so about 105 of the 160
    // are used at worst. A further text argument would need a new size, and quoting as well.
    swprintf(script, 160,
             L"window.showModalDialog('FrameBase.xml',{xml:'ShareWnd.xml',Id:%ld,catid:%ld,isepsode:%d});", id,
             catalogId, episode ? 1 : 0);
    RunScript(script);
    return 1;
}

// Builds the cloud dialog's two arguments from whichever object the row holds, a channel or a
// cloud task. Both routes give the same form: sum is "1&0" for a file and "0&1" for a folder or
// collection, and ids joins two ids with "&".
int CPlayListWnd::ShareCloudItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row) return 0;
    CComPtr<IDispatch> mainWindow;
    // The window itself is not used further; without one there is nowhere to show the dialog, so
    // nothing is built.
    if (FAILED(GetMainWindow(&mainWindow)) || !mainWindow) return 0;
    std::wstring script;
    try {
        std::wstring sum, ids;
        CComPtr<IChannelInfo> channel;
        CComPtr<ICloudTaskInfo> task;
        if (SUCCEEDED(QueryRowNode(ctrl, row, &channel)) && channel) {
            VARIANT_BOOL collection = VARIANT_FALSE;
            channel->GetIsCollection(&collection);
            sum = IsHostTrue(collection) ? L"0&1" : L"1&0";
            CComBSTR folder, file;
            channel->GetCloudFolderId(&folder);
            channel->GetCloudFileId(&file);
            // Folder id "12" and file id "34" give "12&34". A missing id leaves its side empty but
            // keeps the "&", so the other one stays in place.
            ids = FromBstr(folder) + L"&" + FromBstr(file);
        } else if (SUCCEEDED(QueryRowNode(ctrl, row, &task)) && task) {
            VARIANT_BOOL folder = VARIANT_FALSE;
            task->GetIsFolder(&folder);
            sum = IsHostTrue(folder) ? L"0&1" : L"1&0";
            long id = 0, number = 0;
            task->GetId(&id);
            task->GetPlayNumberB(&number);
            // A task lacking either number cannot be named to the dialog, so the share stops
            // before a script is made.
            if (id == 0 || number == 0) return 0;
            ids = std::to_wstring(id) + L"&" + std::to_wstring(number);
        } else {
            return 0;
        }
        // The ids are the cloud's texts: quoted, they stay one value whatever they hold.
        script = L"window.showModalDialog('CloudShare.xml',{sum:" + QuoteScriptString(sum.c_str()) +
                 L",ids:" + QuoteScriptString(ids.c_str()) + L"});";
    } catch (...) {
        VYRO_LOG(2, L"PlayList::ShareCloudItem: out of memory");
        return 0;
    }
    RunScript(script);
    return 1;
}

// Passes the row's programme to the player frame's hand-over target. Everything it depends on is
// gathered in one chain of tests, so a missing link ends the command before the target has been
// told anything.
int CPlayListWnd::HandOverToFrame(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row) return 0;
    CComPtr<IKyFrame> frame;
    CComPtr<IUnknown> object;
    CComPtr<IFrameHandOver> target;
    CComPtr<IChannelInfo> programme;
    if (FAILED(GetHostService(kPlayerFrameContract, &frame)) || !frame ||
        FAILED(frame->GetHandOverTarget(&object)) || !object ||
        FAILED(object->QueryInterface(__uuidof(IFrameHandOver), reinterpret_cast<void**>(&target))) ||
        FAILED(QueryRowNode(ctrl, GetTopLevelItem(ctrl, row), &programme)) || !programme) {
        return 0;
    }
    long catalogId = 0, id = 0, type = 0, startMode = 0;
    CComBSTR name, user;
    programme->GetCatalogId(&catalogId);
    programme->GetId(&id);
    programme->GetName(&name);
    programme->GetProgramType(&type);
    programme->GetStartMode(&startMode);
    CComPtr<IPassport> passport;
    // The user name is added only when the passport reports state 0; a missing passport or a
    // failed query does not stop the hand-over.
    long login = 1;
    if (SUCCEEDED(GetHostService(kPassportContract, &passport)) && passport &&
        SUCCEEDED(passport->GetLoginState(&login)) && login == 0) {
        passport->GetUserName(&user);
    }
    // Gives the target an empty BSTR instead of a null one when nobody is signed in or the name is
    // not known.
    if (!user.m_str) user = L"";
    target->HandOver(catalogId, id, name, type >= 1 ? VARIANT_TRUE : VARIANT_FALSE, 2, startMode, user, 0, 0, 0, 0,
                     0, 0, 0);
    // Closes the hand-over begun by the call above, so it has to come second.
    target->EndHandOver(0, 0);
    return 1;
}

// --- Reverse order -------------------------------------------------------------------------------

int CPlayListWnd::ReverseItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row || ctrl->Model().GetItemIndex(row) < 0) return 0;
    CReportModel& model = ctrl->Model();
    const bool local = GetNodeType(ctrl, row) == NODE_LOCALFILE;
    const HRPTITEM first = model.GetNextItem(row, RPTGN_CHILD);
    // The first child alone decides the shape: if it has no children, the row's children are taken
    // as episodes and turned directly. Local files are turned directly however deep they nest.
    if (local || (first && !model.ItemHasChildren(first))) {
        ReverseChildren(ctrl, row, false);
    } else if (first) {
        // Catalogues keep their places; the episodes inside each turn.
        for (HRPTITEM child = first; child; child = model.GetNextItem(child, RPTGN_NEXT)) {
            ReverseChildren(ctrl, child, true);
        }
    }
    // A row whose bit is clear gets on = true, one already marked gets false. SetRowStateBits
    // receives the opposite value, so the two must be kept in step.
    const bool on = (GetRowState(ctrl, row) & ROWSTATE_REVERSED) == 0;
    SetRowStateBits(ctrl, row, ROWSTATE_REVERSED, !on);
    try {
        // May throw; by then the rows and the state bit have already changed, so only the
        // remembered mark is lost and the command still counts as done.
        SetReversed(row, local, on);
    } catch (...) {
        VYRO_LOG(2, L"PlayList::ReverseItem: the reverse mark was not kept (out of memory)");
    }
    RedrawRow(ctrl, row);
    return 1;
}

// Flips the player's own reverse flag, which the dispatcher does after ReverseItem. It reads the
// flag from the player's side and not from the row's mark. Source type 2 uses the play info
// directly; other types must first prove that the row is the collection being played.
int CPlayListWnd::TogglePlayerReverse(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    CComPtr<IKyP> player;
    if (FAILED(GetPlayer(&player))) return 0;
    CComPtr<IKyPlayingInfo> target;
    long mode = 0;
    player->GetSourceType(&mode);
    if (mode == 2) {
        if (FAILED(GetPlayInfo(&target))) return 0;
    } else {
        long collectionId = 0;
        player->GetCollectionId(&collectionId);
        if (collectionId < 1 || !ctrl || !row || GetItemLevel(ctrl, row) != ROWLEVEL_PARENT) return 0;
        CReportModel& model = ctrl->Model();
        CComPtr<IChannelInfo> channel;
        // Walks down through first children until a row holds a channel, for instance from
        // programme to catalogue to first episode. That one episode speaks for the whole
        // programme.
        for (HRPTITEM r = model.GetNextItem(row, RPTGN_CHILD); r && !channel; r = model.GetNextItem(r, RPTGN_CHILD)) {
            QueryRowNode(ctrl, r, &channel);
        }
        long own = 0, id = 0;
        // Refuses a programme other than the one playing: if the player reports collection 7 and
        // the episode belongs to 9, nothing is changed.
        if (!channel || FAILED(channel->GetCollectionId(&own)) || own != collectionId) return 0;
        channel->GetId(&id);
        CComPtr<IKyPlayingInfo> info;
        CComPtr<IDispatch> item, request;
        // The flag sits on the play request of the episode's entry, so the path is play info,
        // channel item, request; a gap at one of these steps leaves the player as it is.
        if (FAILED(GetPlayInfo(&info)) || FAILED(info->GetChannelItem(id, &item)) || !item) return 0;
        CComQIPtr<IKyPlayingInfo> entry(item);
        if (!entry || FAILED(entry->GetPlayRequest(&request)) || !request) return 0;
        if (FAILED(request->QueryInterface(__uuidof(IKyPlayingInfo), reinterpret_cast<void**>(&target)))) return 0;
    }
    // If the flag cannot be read it counts as off, and the call below then switches it on.
    VARIANT_BOOL reverse = VARIANT_FALSE;
    target->GetReverse(&reverse);
    target->SetReverse(IsHostTrue(reverse) ? VARIANT_FALSE : VARIANT_TRUE, -1, -1);
    return 1;
}
