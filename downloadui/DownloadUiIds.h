#pragma once
// Ids of the download window and its lists: control ids, command ids, list types, timers and
// the contracts they are found under.
#include <windows.h>

#include "download/DownloadApi.h"
#include "host/ContractId.h"

// The download window's dialog template.
constexpr int kDownloadHostDialogId = 4013;

// Controls of the download window.
constexpr UINT kIdDownloadPlayingBtn = 4015;
constexpr UINT kIdDownloadingList = 4020;
constexpr UINT kIdFinishedList = 4021;
constexpr UINT kIdShowDownloading = 4022;  // WM_COMMAND only: no skin element makes these two
constexpr UINT kIdShowFinished = 4023;
constexpr UINT kIdPlayBtn1 = 4027;
constexpr UINT kIdBeginBtn = 4028;
constexpr UINT kIdPauseBtn = 4029;
constexpr UINT kIdDeleteBtn1 = 4030;
constexpr UINT kIdDeleteBtn2 = 4031;
constexpr UINT kIdPlayBtn2 = 4033;
constexpr UINT kIdOpenFolderBtn = 4034;

// The lists' report controls.
constexpr UINT kIdDownloadingReport = 5012;
constexpr UINT kIdFinishedReport = 5013;

// List types (GetListType, the host's wndType): the type of the tasks a list shows.
constexpr long kListTypeDownloading = kTaskTypeDownloading;
constexpr long kListTypeFinished = kTaskTypeFinished;

// List commands (WM_COMMAND to a list window).
enum TaskListCommand : UINT {
    kCmdStart = 32788,
    kCmdPause = 32789,
    kCmdDelete = 32790,
    kCmdDeleteWithFiles = 32791,
    kCmdPlay = 32792,            // finished list: "打开文件"
    kCmdOpenFolder = 32793,
    kCmdAttributes = 32794,
    kCmdRemoveRecord = 32795,    // finished list only, from here to 32798
    kCmdRemoveRecordAndFile = 32796,
    kCmdRedownload = 32797,
    kCmdMoveFile = 32798,
    kCmdStartAll = 32799,        // downloading list
    kCmdPauseAll = 32800,
    kCmdDeleteAll = 32801,
    kCmdDeleteAllWithFiles = 32802,
    kCmdStartSelected = 32803,
    kCmdPauseSelected = 32804,
    kCmdDeleteSelected = 32805,
    kCmdDeleteSelectedWithFiles = 32806,
};

// Selection kinds a list reports: no row, one row, several rows.
constexpr long kSelNone = 0;
constexpr long kSelOne = 1;
constexpr long kSelSeveral = 2;

// Timers of the download window.
constexpr UINT_PTR kTimerFirstShowTip = 2;
constexpr UINT kFirstShowTipDelayMs = 3000;

constexpr wchar_t kDownloadHostContract[] = HOST_CONTRACT(L"chdownloadwnd_3;1");
constexpr wchar_t kDownloadMgrContract[] = HOST_CONTRACT(L"chDownloadMgr;1");
constexpr wchar_t kSkinFileName[] = L"download\\dtconfig_3.xml";
