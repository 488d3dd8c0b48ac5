#pragma once
// The working files of one download: the data so far in "<save path>.kyd" and the progress in
// "<save path>.kyd.cfg". The file at the save path appears only when the data is complete.
#include <windows.h>
#include <string>

#include "platform/UniqueHandle.h"

class KyVodWorkFiles {
public:
    KyVodWorkFiles(const std::wstring& savePath, const std::wstring& sourceId);

    // Bytes that can be kept from an earlier run of the same source, and the total size that
    // run announced (-1 when there is nothing to keep).
    LONGLONG ResumeOffset(LONGLONG* savedTotal) const;
    // Opens the data file and cuts it to offset bytes. Answers a KyVodStopResult.
    long Open(LONGLONG offset, std::wstring* reason);
    long Append(const void* data, DWORD size, std::wstring* reason);
    // Records total and received bytes; written after the data it counts.
    void SaveProgress(LONGLONG total, LONGLONG received);
    // Closes the working files and moves the data to the save path.
    long Complete(std::wstring* reason);
    void Close() noexcept;

    const std::wstring& folder() const { return m_folder; }

private:
    std::wstring m_savePath;     // the finished file
    std::wstring m_dataPath;     // save path + ".kyd"
    std::wstring m_configPath;   // save path + ".kyd.cfg"
    std::wstring m_folder;       // the save path's folder, with a trailing backslash
    std::wstring m_sourceId;     // tells this source's working files from another's
    platform::UniqueFile m_data;    // open for writing after Open
    platform::UniqueFile m_config;  // open for writing after Open
};
