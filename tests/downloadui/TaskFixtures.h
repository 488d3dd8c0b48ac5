/*
 * Builds real task objects from a plain set of values, so a test names only the fields it cares
 * about. Both makers create the object, set its task type, pass the shared values through
 * SetCommon and then add those of their own kind. A finished task therefore ignores step, speed
 * and currentSize, and a downloading one ignores finishTime.
 */
#pragma once
// Task objects of the download manager made directly, with the values a test gives them, for
// the tests of the lists' texts, comparers and actions.
#include <windows.h>
#include <string>

#include <gtest/gtest.h>

#include "download/DownloadingTask.h"
#include "download/FinishTask.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"

namespace downloadui_tests {

struct TaskValues {
    long channelId = 1;
    const wchar_t* name = L"task";
    const wchar_t* quanPin = nullptr;
    const wchar_t* createTime = L"2014-01-01";
    LONGLONG fileSize = 0;
    LONGLONG currentSize = 0;
    long step = 7;
    long speed = 0;
    long costTime = 0;
    long ft = 0;
    long selFt = -1;
    const wchar_t* finishTime = L"";
    VARIANT_BOOL fileExist = VARIANT_TRUE;
    const wchar_t* savePath = L"";
};

inline void SetCommon(ITask* task, const TaskValues& v) {
    task->put_channelId(v.channelId);
    task->put_origName(CComBSTR(v.name));
    task->put_userName(CComBSTR(v.name));
    // Null leaves the property unset, which differs from writing an empty string.
    if (v.quanPin) task->put_QuanPin(CComBSTR(v.quanPin));
    task->put_createTime(CComBSTR(v.createTime));
    task->put_fileSize(v.fileSize);
    task->put_costTime(v.costTime);
    task->put_ft(v.ft);
    task->put_selFt(v.selFt);
    task->put_FileExist(v.fileExist);
    task->put_savePath(CComBSTR(v.savePath));
}

inline CComPtr<IDownloadingTask> MakeDownloading(const TaskValues& v) {
    CComObject<CDownloadingTask>* object = nullptr;
    EXPECT_EQ(S_OK, CComObject<CDownloadingTask>::CreateInstance(&object));
    // CreateInstance hands back an object with no references; this pointer takes the first one, so
    // it must come before the task is used or passed on.
    CComPtr<IDownloadingTask> task(object);
    task->put_taskType(1);
    SetCommon(task, v);
    task->put_curState(v.step);
    task->put_currentSize(v.currentSize);
    task->put_curSpeed(v.speed);
    return task;
}

inline CComPtr<IFinishTask> MakeFinished(const TaskValues& v) {
    CComObject<CFinishTask>* object = nullptr;
    EXPECT_EQ(S_OK, CComObject<CFinishTask>::CreateInstance(&object));
    CComPtr<IFinishTask> task(object);
    task->put_taskType(2);
    SetCommon(task, v);
    task->put_finishTime(CComBSTR(v.finishTime));
    return task;
}

}  // namespace downloadui_tests
