#pragma once
// What the manager keeps per channel between a download request and the creation of its
// task. Copies duplicate every string and take their own reference on the play option.
#include <windows.h>
#include <oaidl.h>
#include <string>

#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"

struct PreDownloadInfo {
    long taskIdInDb = 0;      // TaskId of the stored row, set when the row is written
    long channelId = 0;
    long catalogId = 0;
    long initialStep = 0;     // TaskStep the task starts with: 4, 8 or 10 once stored
    long hjId = 0;            // collection id, 0 for a single programme
    long hjType = 0;
    long playInfoState = 0;
    long startMode = 0;
    long ft = 0;              // definition asked for
    long selFt = -1;          // definition selected, -1 none
    CComBSTR userName;        // file name with extension
    CComBSTR origName;        // programme name
    CComBSTR savePath;        // full path of the file to be written
    CComBSTR hjName;
    long channelType = 0;     // bit 1 needs VIP, bit 2 super HD
    long vtp = 0;
    CComPtr<IDispatch> playOption;  // the player's download information, null until it arrived
    DWORD tkCount = 0;        // GetTickCount when the information arrived, in ms
    double fileSize = 0.0;    // in bytes
    bool infoValid = true;    // false after a failed information request
    std::wstring createTime;  // local time text, set when the row is stored
    long errorCode = 0;       // 0x10003, 0x10004 or 0x10007 after a failed request
    long openEpg = 0;         // not 0: open the programme guide
    CComBSTR clientType;      // client type of the information request
    CComBSTR vvid;            // request id (GUID text) of the information request
    long replacesFinishedTaskId = -1;  // TaskId of the finished task a download again replaces, -1 none
};
