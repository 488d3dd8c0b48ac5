#pragma once
// One row of the TaskInfo table in memory. Numbers are 32-bit signed except the two sizes,
// which are kept whole so files of 4 GiB and more keep their size.
#include <string>

struct TaskInfoRecord {
    int TaskId = 0;              // row id, unique; the readers' sort key
    int ChannelId = 0;           // with CatalogId the table's primary key
    int CatalogId = 0;
    long long Size = 0;          // total file size in bytes
    long long CompSize = 0;      // bytes received
    int UsedTime = 0;            // milliseconds spent downloading
    int IsCompleted = 0;         // 0 downloading, otherwise finished
    int IntField0 = 0;           // channel type bits
    int IntField1 = 0;           // download disabled, 0 or 1
    int IntField2 = 0;           // play-information state
    int IntField3 = 0;           // start mode
    int IntField4 = 0;           // format code
    int IntField5 = 0;           // chosen format code; -1 when the column is NULL
    std::wstring Name;           // user-given file name
    std::wstring DownDir;        // full path of the target file
    std::wstring CompTime;       // finish time text, empty while downloading
    std::wstring CreateTime;     // creation time text
    std::wstring TextField0;     // the programme's own name
    int Format = 0;
    int DownState = 1;           // stored step code, see TaskStep.h
    int IntField6 = 0;           // programme attribute (vtp): the manager's insert writes it, saves write 0
    int IntField7 = 0;           // collection id
    std::wstring TextField1;     // collection name
    int IntField8 = 0;           // open-programme-guide flag, 0 or 1
};
