// The local side of the window: the DLNA switch and the sharing of the local files, the two
// download folders and their rows, the path the host steps through local files by, a row's
// watch-progress text, the DLNA service's QR picture and the live TV list's folder view.
#include "playlist/PlayListWnd.h"

#include <shlwapi.h>

#include "host/IFilePicker.h"
#include "host/ILiveTvFolder.h"
#include "host/ILocalChannelManager.h"
#include "host/ILocalFileInfo.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/ComBSTR.h"
#include "platform/DebugTrace.h"

namespace {

constexpr wchar_t kSettingsKey[] = L"Tesavo\\";
constexpr wchar_t kFolderPickerTitle[] = L"打开";

// The settings profile of the application key; false when it cannot be had.
bool OpenSettings(CProfile* profile) noexcept {
    // This function and several of its callers are noexcept, so an exception that got out of here
    // would end the program. It becomes a plain false instead.
    try {
        profile->SetRegistryKey(kSettingsKey);
        return true;
    } catch (...) {
        return false;
    }
}

template <class Q>
CComPtr<Q> QueryAs(IUnknown* object) noexcept {
    CComPtr<Q> out;
    // A null result stands for both a null object and an object without the interface, so callers
    // need just one test. The returned pointer owns the reference that QueryInterface added.
    if (object) object->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(&out));
    return out;
}

}  // namespace

bool CPlayListWnd::IsDLNAEnabled() noexcept {
    // Settings that cannot be opened count as sharing switched off.
    CProfile profile;
    return OpenSettings(&profile) && IsDlnaEnabledSetting(profile);
}

void CPlayListWnd::EnableDlna(bool on) noexcept {
    if (!m_dlna) {
        DebugTrace(L"PlayList::no DLNA service: sharing stays as it is");
        return;
    }
    // The setting is what IsDLNAEnabled answers from; the service is told every time, so a
    // service that started in the other state follows too.
    CProfile profile;
    // The value is written only when it differs from the wanted state. A failed write is logged
    // and does not stop the call to the service below.
    if (IsDLNAEnabled() != on && (!OpenSettings(&profile) || !WriteDlnaSetting(profile, on))) {
        DebugTrace(L"PlayList::the DLNA setting cannot be written");
    }
    HRESULT hr = on ? m_dlna->EnableSharing() : m_dlna->DisableSharing();
    if (FAILED(hr)) DebugTrace(L"PlayList::the DLNA service refused to switch sharing %ls: 0x%08lx", on ? L"on" : L"off", hr);
    // Switched back on, every local file is offered again as the lists show it.
    if (on) ForgetDlnaShares();
}

// Walks a tree of nodes depth first and appends the path of each file that exists. A node that
// offers INodeCollection is handled as a list, and its items come back into this method one by
// one. Any other node is handled as a file or folder, whose children, if it has some, are walked
// in the same way.
void CPlayListWnd::CollectFilePaths(IUnknown* nodes, std::vector<std::wstring>* paths) {
    CComPtr<INodeCollection> collection = QueryAs<INodeCollection>(nodes);
    if (collection) {
        long count = 0;
        if (FAILED(collection->GetCount(&count))) return;
        for (long i = 0; i < count; ++i) {
            CComPtr<IDispatch> item;
            // One item that cannot be fetched, or that is no local file node, is passed over
            // without ending the walk of its siblings.
            if (SUCCEEDED(collection->GetItem(i, &item)) && item && QueryAs<ILocalFileInfo>(item)) {
                CollectFilePaths(item, paths);
            }
        }
        return;
    }
    CComPtr<ILocalFileInfo> file = QueryAs<ILocalFileInfo>(nodes);
    CComBSTR path;
    // A node without a path ends this branch: its children are not visited either.
    if (!file || FAILED(file->GetPath(&path)) || path.Length() == 0) return;
    DWORD attributes = GetFileAttributesW(path);
    // A folder that is gone takes its files with it.
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // A folder adds no path of its own but is still descended into. A folder "D:\Films" with the
    // two files a.mkv and b.mkv yields two paths, not three.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) paths->emplace_back(path.m_str, path.Length());
    CComPtr<IDispatch> children;
    if (SUCCEEDED(file->GetChildren(&children)) && children) CollectFilePaths(children, paths);
}

void CPlayListWnd::AddLocalListToDms() noexcept {
    CComPtr<INodeCollection> files;
    if (!m_dlna || !GetChannelList(16, 0, &files)) return;
    try {
        std::vector<std::wstring> paths;
        // All paths are gathered before the first one is shared, so running out of memory during
        // the walk shares nothing at all.
        CollectFilePaths(files, &paths);
        for (const std::wstring& path : paths) {
            CComBSTR text(path.c_str());
            ShareWithDlna(text);
        }
    } catch (...) {
        DebugTrace(L"PlayList::AddLocalListToDms: out of memory");
    }
}

std::wstring CPlayListWnd::GetKyDownloadPath() {
    CProfile profile;
    return OpenSettings(&profile) ? ReadKyDownloadPath(profile) : std::wstring();
}

std::wstring CPlayListWnd::GetThunderDownloadPath() { return ReadOtherClientDownloadPath(); }

void CPlayListWnd::SetEnableKyDownload(long value) noexcept {
    CProfile profile;
    if (!OpenSettings(&profile) || !profile.WriteProfileInt(kSideListSection, kEnableKyDownloadValue, value)) {
        DebugTrace(L"PlayList::%ls cannot be written", kEnableKyDownloadValue);
    }
}

void CPlayListWnd::SetEnableTDDownload(long value) noexcept {
    CProfile profile;
    if (!OpenSettings(&profile) || !profile.WriteProfileInt(kSideListSection, kEnableTDDownloadValue, value)) {
        DebugTrace(L"PlayList::%ls cannot be written", kEnableTDDownloadValue);
    }
}

bool CPlayListWnd::IsDownloadFolderRow(HRPTITEM row, long source) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !row) return false;
    HRPTITEM parent = ctrl->Model().GetNextItem(row, RPTGN_PARENT);
    // Only a row directly below a group row can be a download folder's row. A subfolder deeper in
    // the tree is refused here, even if its node reports the same source.
    if (!parent || parent == RPTI_ROOT || !IsGroupRowId(GetNodeType(ctrl, parent))) return false;
    CComPtr<ILocalFileInfo> file;
    long folderSource = 0;
    return SUCCEEDED(QueryRowNode(ctrl, row, &file)) && file && SUCCEEDED(file->GetFolderSource(&folderSource)) &&
           folderSource == source;
}

bool CPlayListWnd::IsKyDownloadFolderRow(HRPTITEM row) noexcept { return IsDownloadFolderRow(row, kLocalSourceOwn); }

bool CPlayListWnd::IsTDDownloadFolderRow(HRPTITEM row) noexcept { return IsDownloadFolderRow(row, kLocalSourceOther); }

void CPlayListWnd::OpenFolder() noexcept {
    CComPtr<IFilePicker> picker;
    CComPtr<IDispatch> mainWindow;
    if (FAILED(GetHostService(kFilePickerContract, &picker)) || !picker ||
        FAILED(GetHostService(kMainWindowContract, IID_IDispatch, reinterpret_cast<void**>(&mainWindow))) || !mainWindow) {
        DebugTrace(L"PlayList::OpenFolder: no folder picker or no main window");
        return;
    }
    CComBSTR title(kFolderPickerTitle);
    // Starts as a value other than 0, so a picker that reports success without setting a result is
    // not taken for a confirmed choice.
    long result = -1;
    AliveGuard alive(*this);
    if (FAILED(picker->Prepare(mainWindow, title, kFilePickerFolder)) || FAILED(picker->Show(&result))) return;
    // The dialog is modal: the host may have closed the panel meanwhile.
    if (alive.Lost() || result != 0) return;
    CComBSTR path;
    if (SUCCEEDED(picker->GetPath(&path)) && path.Length() && m_channelManager) m_channelManager->AddLocalFolder(path);
}

std::wstring CPlayListWnd::GetNextLocalPath() {
    CComPtr<IFilePicker> dialog;
    CComBSTR path;
    // If the dialog or its path cannot be had, path stays null and the search runs with an empty
    // text.
    if (SUCCEEDED(GetHostService(kOpenFolderDialogName, &dialog)) && dialog) dialog->GetPath(&path);
    return GetLocalPathAfter(path.m_str ? path.m_str : L"");
}

// Searches the rows in list order for the one whose node has currentPath, and returns the path of
// the row right after it. The result is empty when no row matches or when no match is followed by
// a local file with a path.
std::wstring CPlayListWnd::GetLocalPathAfter(const wchar_t* currentPath) {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !currentPath) return {};
    CComBSTR current(currentPath);
    const int count = ctrl->Model().GetItemCount();
    for (int row = 0; row < count; ++row) {
        // The row data is a bare pointer to the node; the smart pointer queries it and holds a
        // reference of its own for this pass. Rows whose node is no local file are skipped.
        CComQIPtr<ILocalFileInfo> file(reinterpret_cast<IUnknown*>(ctrl->Model().GetItemData(row)));
        CComBSTR path;
        if (!file || FAILED(file->GetPath(&path))) continue;
        // VarBstrCmp reports less, equal and greater all as success codes, so the result must be
        // compared with VARCMP_EQ itself. With flags of 0 the comparison minds upper and lower
        // case.
        if (VarBstrCmp(current, path, LOCALE_USER_DEFAULT, 0) != static_cast<HRESULT>(VARCMP_EQ)) continue;
        CComQIPtr<ILocalFileInfo> next(reinterpret_cast<IUnknown*>(ctrl->Model().GetItemData(row + 1)));
        CComBSTR nextPath;
        // When the following row gives no path, the loop goes on, so a later row with the same
        // path can still supply the answer.
        if (next && SUCCEEDED(next->GetPath(&nextPath)) && nextPath.m_str) return std::wstring(nextPath.m_str, nextPath.Length());
    }
    return {};
}

void CPlayListWnd::SetRowProgressText(HRPTITEM row, const wchar_t* text) noexcept {
    ForgetPaintValues();
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !row) return;
    // A null text clears the progress just as an empty one does.
    CComBSTR value(text ? text : L"");
    CComPtr<IChannelInfo> channel;
    CComPtr<ILocalFileInfo> file;
    // The channel interface is tried first, and the local file only when the row has no channel. A
    // row with neither is left as it is.
    if (SUCCEEDED(QueryRowNode(ctrl, row, &channel)) && channel) {
        channel->PutProgressText(value);
    } else if (SUCCEEDED(QueryRowNode(ctrl, row, &file)) && file) {
        file->PutProgressText(value);
    }
}

std::wstring CPlayListWnd::MakeQrcodeFile() {
    // A query: it shows what the running service offers and switches nothing on.
    VARIANT_BOOL running = VARIANT_FALSE;
    if (!m_dlna || !IsDLNAEnabled() || FAILED(m_dlna->IsRunning(&running)) || running != VARIANT_TRUE) {
        DebugTrace(L"PlayList::no QR picture: DLNA sharing is off or its server does not run");
        return {};
    }
    CComBSTR text;
    if (FAILED(m_dlna->GetQrText(&text)) || text.Length() == 0) {
        DebugTrace(L"PlayList::no QR picture: the DLNA service gives no text");
        return {};
    }
    // The path is handed out only after the picture was made for the text just read, so a failure
    // gives an empty string and not the path of an earlier picture.
    if (!m_qrcodeFile.Make(text)) {
        DebugTrace(L"PlayList::no QR picture for the DLNA service's text");
        return {};
    }
    return m_qrcodeFile.Path();
}

void CPlayListWnd::BuildFolderView() {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    ctrl->Model().DeleteAllItems();
    // The control is looked up again after the deletion: if it is gone by then, ctrl must not be
    // used any more.
    if (!GetReportCtrl() || !m_channelManager) return;
    CComPtr<IDispatch> list;
    CComPtr<ILiveTvFolder> folders;
    long folderCount = 0;
    // Without a folder list the view stays entirely blank; the row for an empty page is only for a
    // list that was found but has no folders or gives no count.
    if (FAILED(m_channelManager->GetList(24, 0, 0, &list)) || !(folders = QueryAs<ILiveTvFolder>(list))) return;
    if (FAILED(folders->GetCount(&folderCount)) || folderCount < 1) {
        InsertSpecialRow(ctrl, RPTI_ROOT, RPTI_LAST, ROW_EMPTYPAGE, kPageRowExtraHeight);
        return;
    }
    CComPtr<ILocalChannelManager> store;
    // Fetched once for the whole build and handed on to every entry row.
    GetFavoriteList(&store);
    for (long f = 0; f < folderCount; ++f) {
        CComPtr<IDispatch> folderItem;
        CComPtr<ILiveTvFolder> folder;
        if (FAILED(folders->GetItem(f, &folderItem)) || !(folder = QueryAs<ILiveTvFolder>(folderItem))) continue;
        CComBSTR name;
        folder->GetName(&name);
        RPTITEM item;
        item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_VALUE2 | RPTIF_STATE | RPTIF_ROWHEIGHT;
        // The row description only borrows the text of name, so name has to live until InsertRow
        // has returned.
        item.text = name.m_str ? name.m_str : const_cast<LPWSTR>(L"");
        item.check = ROWLEVEL_PARENT;
        item.value2 = ROW_FOLDERHEADER;
        item.state = RPTIS_OWNERDRAW;
        HRPTITEM header = InsertRow(ctrl, item, nullptr, RPTI_ROOT, RPTI_LAST);
        // Entries need their header as parent, so a folder whose header could not be inserted is
        // left out with all its entries.
        if (!header) continue;
        long count = 0;
        if (SUCCEEDED(folder->GetCount(&count))) {
            for (long e = 0; e < count; ++e) {
                CComPtr<IDispatch> entryItem;
                CComPtr<ILiveTvEntry> entry;
                if (SUCCEEDED(folder->GetItem(e, &entryItem)) && (entry = QueryAs<ILiveTvEntry>(entryItem))) {
                    InsertLiveEntryRow(ctrl, entry, header, store);
                }
            }
        }
        // Runs once the entries are in place, and also for a folder whose entries could not be
        // counted.
        ctrl->Model().Expand(header, 2, FALSE);
    }
    // Comes last, when all rows exist. The early returns above leave without it.
    ShowPlayingChannel();
}
