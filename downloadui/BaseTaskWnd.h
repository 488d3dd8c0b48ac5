#pragma once
// What the download window's two task lists share: a child window filled by one report
// control whose rows are the download manager's tasks (each row holds one reference on its
// task, its key the channel id), the skin values the window hands them, the row backgrounds,
// the parts of a row under the mouse, the cell painters, the sort comparers and the task
// actions (TaskListActions.cpp). The downloading list (CDownloadingTaskWnd) and the finished
// list (CFinishTaskWnd) add their columns, cells, commands and menus.
#include <windows.h>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "downloadui/DownloadListSkin.h"
#include "downloadui/DownloadShell.h"
#include "downloadui/TaskCountInfo.h"
#include "graphics/CxImage.h"
#include "graphics/RenderWindow.h"
#include "host/GfxTypes.h"
#include "platform/ComPtr.h"
#include "platform/MessageCrackers.h"
#include "platform/WindowImpl.h"
#include "platform/PrintChildren.h"
#include "ReportCtrl_download/ReportCtrlTypes.h"
#include "tamrel.h"

class CDownloadHost;
class CGfxCanvas;
struct CGfxFont;
class CReportCtrl3;
class CHoverTool3;

// The part of a row the lists hit-test beside the plain cell (1): the state icon.
constexpr int kTaskPartStatusIcon = 4;

class CBaseTaskWnd : public CWindowImpl<CBaseTaskWnd>, public RenderWindow<CBaseTaskWnd> {
public:
    DECLARE_WND_CLASS_EX(L"TamrelTaskList", 0, -1)

    CBaseTaskWnd();
    ~CBaseTaskWnd() override;

    // The list's title.
    virtual std::wstring GetName() const;
    // Makes the report control a child of this window with the given id.
    virtual bool CreateList(CReportCtrl3& ctrl, UINT id) = 0;
    virtual void OnListCreated(LPCREATESTRUCT) {}
    // The header ("dtHeader") and hover card ("hoverTool") of the list's skin element.
    virtual void LoadSkin(const TiXmlElement* element);
    // The list's "downloadTask" element: its node attributes, then LoadSkin.
    virtual void LoadXml(const TiXmlElement* element);
    // The header's look and, at the first load, the columns from the named child of node.
    virtual void LoadHeaderSkin(const TiXmlElement* node, const char* name);
    // The finished list checks its tasks' files again; the downloading list has nothing to do.
    virtual void RefreshFileState() {}
    virtual long GetListType() const = 0;
    virtual UINT GetListCtrlId() const = 0;
    // The base's six images (state icons, separator, play icon); lists add theirs.
    virtual void LoadImages();
    // The source code the player is told a play came from.
    virtual long GetPlaySource() const { return 0; }
    // Runs a list command as if the window had received it (the host's menu and buttons).
    virtual void RunCommand(UINT command) = 0;
    // The image names this list draws with, from the window's skin.
    virtual void SetImageNames(const DownloadSkinImages& images);

    // The window's skin values for the lists (the "dt" element).
    void ApplySkin(const DownloadListSkin& skin);
    void SetFont(const std::wstring& face, int size, DWORD color);
    void SetPausedColor(DWORD color) noexcept;
    void SetParsingColor(DWORD color) noexcept { m_clrParsing = ToArgb(color); }
    void SetDownloadingColor(DWORD color) noexcept { m_clrDownloading = ToArgb(color); }
    void SetFailedColor(DWORD color) noexcept { m_clrFailed = ToArgb(color); }
    void SetFinishedColor(DWORD color) noexcept { m_clrFinished = ToArgb(color); }
    void SetTipColor(DWORD color) noexcept;
    void SetItemSpaceColor(DWORD color) noexcept;
    void SetBackgroundColor(DWORD color) noexcept;
    void SetItemBkColor(DWORD color) noexcept;
    void SetHoverBkColor(DWORD color) noexcept;
    void SetItemMargin(const RECT& margin) noexcept;
    void SetTextMargin(const RECT& margin) noexcept;
    void SetItemHeight(int height) noexcept;
    void SetItemSpace(int space) noexcept;
    void SetTitleHeight(int height) noexcept { m_nTitleHeight = height; }
    void SetSliderSelect(bool on, DWORD fill, DWORD edge, BYTE alpha) noexcept;

    void SetHost(CDownloadHost* host) noexcept;
    // 0 while no host is set.
    int GetSkinVersion() const noexcept { return m_pHost ? m_nSkinVersion : 0; }
    void SetSelKind(long kind) noexcept { m_nSelKind = kind; }
    long GetSelKind() const noexcept { return m_nSelKind; }
    void SetShellCalls(const DownloadShellCalls* calls) noexcept { m_shell = calls ? calls : RealDownloadShellCalls(); }

    // Rows.
    HRPTITEM InsertTask(CReportCtrl3& ctrl, ITask* task, HRPTITEM parent) noexcept;
    HRPTITEM InsertTask(ITask* task) noexcept;
    void LoadTasks(ITaskFolder* folder) noexcept;
    void RemoveTaskRow(ITask* task) noexcept;
    // The row of the channel's task, RPT_NOROW when the list has none; without a search of
    // the rows, so that an event of one task costs the same in a list of any length.
    int RowOfChannel(long channelId) noexcept;
    int GetItemCount() const noexcept;
    void SelectAll() noexcept;
    CReportCtrl3& GetReport() noexcept { return *m_report; }
    // The task of the first selected row, a reference for the caller; null when none.
    void GetSelectedTask(ITask** out) noexcept;
    bool GetSelectedTaskDispatch(IDispatch** out) noexcept;
    // Adds the top-level rows' downloading tasks to the counters by step.
    bool CountTaskSteps(CReportCtrl3& ctrl, TaskCountInfo* counts) noexcept;
    void GetAllCounts(TaskCountInfo* out) noexcept;
    void GetSelectedCounts(TaskCountInfo* out) noexcept;
    GfxColor GetStateColor(long step) const noexcept;

    // Cell painters and lines of a cell.
    bool SplitCellRect(RECT* rect, int line) const noexcept;
    void DrawNameText(CGfxCanvas* canvas, const RECT& cell, ITask* task, const CGfxFont* font, GfxColor color) noexcept;
    void DrawSizeText(CGfxCanvas* canvas, const RECT& cell, ITask* task, const CGfxFont* font, GfxColor color) noexcept;
    void DrawFileTypeText(CGfxCanvas* canvas, const RECT& cell, ITask* task, const CGfxFont* font, GfxColor color) noexcept;
    void DrawDefinitionText(CGfxCanvas* canvas, const RECT& cell, ITask* task, const CGfxFont* font, GfxColor color) noexcept;

    // The column comparers, with the report control's compare signature and this list as context.
    static int CALLBACK CompareByName(int row1, int sub1, int row2, int sub2, LPARAM context);
    static int CALLBACK CompareBySize(int row1, int sub1, int row2, int sub2, LPARAM context);
    static int CALLBACK CompareByDefinition(int row1, int sub1, int row2, int sub2, LPARAM context);
    static int CALLBACK CompareByState(int row1, int sub1, int row2, int sub2, LPARAM context);
    static int CALLBACK CompareByProgress(int row1, int sub1, int row2, int sub2, LPARAM context);
    static int CALLBACK CompareByRemainingTime(int row1, int sub1, int row2, int sub2, LPARAM context);
    static int CALLBACK CompareBySpeed(int row1, int sub1, int row2, int sub2, LPARAM context);
    static int CALLBACK CompareByFinishTime(int row1, int sub1, int row2, int sub2, LPARAM context);
    static int CALLBACK CompareByFileExist(int row1, int sub1, int row2, int sub2, LPARAM context);

    // Task actions (TaskListActions.cpp).
    bool GetDownloadMgr(IDownloadMgr** out) const noexcept;
    long ShowTipDlg(long type, long detail, const wchar_t* text) noexcept;
    bool ShowModalDialog(VARIANT* args, UINT count, VARIANT* result) noexcept;
    bool ShowDeleteFileFailTip() noexcept;
    // The user's answer to `question`; cancel when the window went while it was open (alive was
    // taken before asking).
    long AskDelete(const AliveGuard& alive, long confirmType, const wchar_t* question) noexcept;
    void RemoveAllTasks(CReportCtrl3& ctrl, IDownloadMgr* mgr, bool deleteFiles) noexcept;
    void RemoveSelectedTasks(CReportCtrl3& ctrl, IDownloadMgr* mgr, bool deleteFiles) noexcept;
    // Deletes the selected task, the selected tasks or all of them after the user confirms
    // `question` (no question: the records alone, unasked); their files too when the answer
    // says so (and, for all of them, `filesAllowed`).
    void DeleteSelectedTask(long confirmType, const wchar_t* question) noexcept;
    void DeleteSelectedTasks(long confirmType, const wchar_t* question) noexcept;
    void DeleteAllTasks(long confirmType, const wchar_t* question, bool filesAllowed) noexcept;
    bool PlayFile() noexcept;
    bool OpenFolder(const wchar_t* path) noexcept;
    bool ShowTaskAttributes(ITask* task) noexcept;
    bool MoveFile(ITask* task) noexcept;
    bool RefreshFileExist(CReportCtrl3* ctrl, HRPTITEM parent) noexcept;

    BEGIN_MSG_MAP(CBaseTaskWnd)
        MSG_WM_PRINT_WITH_CHILDREN()
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MSG_WM_SIZE(OnSize)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        NOTIFY_CODE_HANDLER(RPTN_DRAWROWBK, OnPrePaintRow)
        NOTIFY_CODE_HANDLER(RPTN_HITTEST, OnHitTestPart)
        NOTIFY_CODE_HANDLER(RPTN_DELETEITEM, OnDeleteItem)
        NOTIFY_CODE_HANDLER(RPTN_DRAWEMPTY, OnDrawEmptyDefault)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

protected:
    LRESULT OnCreate(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    void OnSize(UINT type, CSize client) noexcept;
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) noexcept { return 1; }
    LRESULT OnPaint(UINT, WPARAM wParam, LPARAM, BOOL& handled) noexcept;
    LRESULT OnPrePaintRow(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnHitTestPart(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnDeleteItem(int, NMHDR* header, BOOL&) noexcept;
    LRESULT OnDrawEmptyDefault(int, NMHDR*, BOOL&) noexcept { return 1; }

    // The hover card's rows from the skin.
    void LoadHoverTool(const TiXmlElement* element, const char* name) noexcept;
    // A column's header title.
    void SetColumnTitle(int column, const wchar_t* title) noexcept;
    // "label: N个", N the rows.
    std::wstring CountedName(const wchar_t* label) const;
    // The report control as this list's child, of the given list kind.
    bool CreateReport(CReportCtrl3& ctrl, UINT listKind, UINT id) noexcept;
    // Clicks on the other sortable columns (0 to 4) start again; the name column, left while it
    // sorted by size, gets its own title back.
    void ResetSortClicks(int column) noexcept;
    // The name column sorts by name twice (either way), then by size twice, its title saying
    // which; clicks are the clicks on it so far.
    PFNRPTCOMPARE NameOrSizeCompare(int clicks) noexcept;
    // Sorts the rows by compare (ascending at an even click), counts the click and leaves the
    // report's own sort callback as it was.
    void SortColumn(int column, PFNRPTCOMPARE compare) noexcept;
    // The main window's script is told to move (the version 3 skins' header drag).
    static void AskMainWindowToMove() noexcept;
    // The selected task's folder in the shell; its attributes dialog.
    void OpenSelectedFolder() noexcept;
    void ShowSelectedAttributes() noexcept;
    // A hover card row's text: wrapped to the card when the row wraps, else as it is.
    static void SetHoverRow(CHoverTool3* tool, int index, const std::wstring& text);
    // The task of a row (its item data as ITask), null when none.
    CComPtr<ITask> TaskOfRow(int row) noexcept;
    // The whole image stretched over dest; nothing for an image that is not loaded.
    static void StretchImage(CGfxCanvas* canvas, const CxImage& image, const RECT& dest) noexcept;
    // One image loaded from its name; its size when it loads.
    static bool ReloadImage(CxImage& image, const std::wstring& name) noexcept;
    static GfxColor ToArgb(DWORD skinColor) noexcept;
    // Runs compare over the two rows' tasks after the shared opening of every comparer.
    static int CompareRows(int row1, int row2, LPARAM context, int (*compare)(IUnknown*, IUnknown*) noexcept);

    std::unique_ptr<CReportCtrl3> m_report;  // the list, filling the client area; made in WM_CREATE
    // A row of m_report as InsertTask made it: its item and its task (borrowed: the row holds
    // a reference until its RPTN_DELETEITEM).
    struct ChannelRow {
        HRPTITEM item;
        ITask* task;
    };
    std::unordered_map<long, ChannelRow> m_rowOfChannel;  // every row of m_report by channel id
    std::wstring m_strDownloadingImage, m_strPauseImage, m_strWaitImage, m_strFailImage, m_strSeparatorImage,
        m_strPlayImage;                      // skin image names, empty none
    CxImage m_imgDownloading, m_imgPause, m_imgWait, m_imgFail, m_imgSeparator, m_imgPlay;
    SIZE m_sizeStatusIcon = {0, 0};          // the downloading icon's size, pixels
    SIZE m_sizePlayIcon = {0, 0};            // one of the play image's four frames
    SIZE m_sizeSeparator = {0, 0};
    GfxColor m_clrDownloading = 0xFF000000;  // state text colours, 0xAARRGGBB
    GfxColor m_clrPaused = 0xFF000000;
    GfxColor m_clrWaiting = 0xFF000000;
    GfxColor m_clrFinished = 0xFF000000;
    GfxColor m_clrParsing = 0xFF000000;      // kept, not drawn
    GfxColor m_clrFailed = 0xFF000000;       // kept, not drawn
    GfxColor m_clrTip = 0xFFFFFFFF;          // hint texts of the downloading list
    RECT m_rcTextMargin = {0, 0, 0, 0};      // "textMargin"; its right value is the gap between cell lines
    int m_nCellIndent = 6;                   // pixels before icons and texts of a cell
    int m_nTitleHeight = 0;                  // kept, not drawn
    CDownloadHost* m_pHost = nullptr;        // borrowed, the window that owns the list; null until set
    int m_nSkinVersion = kSkinVersion30;
    long m_nSelKind = 0;                     // 0 no row selected, 1 one, 2 several
    const DownloadShellCalls* m_shell = RealDownloadShellCalls();  // borrowed, never null
    std::map<int, int> m_mapSortClicks;      // clicks on each skin column since another was sorted
};
