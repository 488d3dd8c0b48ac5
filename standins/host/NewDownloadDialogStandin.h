#pragma once
// The host's new-download dialog: the main window's "AddDwonloadTask" opens one per channel,
// served as "newDownload;<channel id>" with the script member "Close" while it is open. It
// answers later, as a person would, through IDownloadMgr::newDownloadCallBack: confirming
// with a save path made of the chosen folder, the collection folder (when asked to create
// it), the file name and the extension, or cancelling.
#include <windows.h>
#include <string>

#include "standins/host/MainWindowStandin.h"
#include "tamrel.h"

namespace host_standins {

struct NewDownloadAnswer {
    bool confirm = true;
    std::wstring folder;            // empty: the folder the dialog was opened with
    long selFt = -1;                // -1: the selFt the dialog was opened with
    bool createCollectionFolder = false;  // put the file into a folder named after the collection
};

struct NewDownloadDialogLog {
    int opened = 0;                 // "AddDwonloadTask" calls
    int closed = 0;                 // "Close" calls on an open dialog
    int answered = 0;               // newDownloadCallBack calls made
    std::wstring lastSavePath;      // of the last answer
};

// Makes window open dialogs; answers go to mgr (null: the one "chDownloadMgr;1" finds).
void InstallNewDownloadDialog(CMainWindowStandin* window, IDownloadMgr* mgr);
void SetNewDownloadAnswer(const NewDownloadAnswer& answer);
// When set, answers wait until NewDownloadDeliverHeld; otherwise they come on the next
// message pump of the thread that opened the dialog.
void SetNewDownloadHold(bool hold);
int NewDownloadDeliverHeld();
NewDownloadDialogLog& NewDownloadLog();
// Drops open dialogs and answers not yet given, and the settings.
void NewDownloadReset();

}  // namespace host_standins
