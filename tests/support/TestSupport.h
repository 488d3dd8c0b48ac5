#pragma once
// Helpers shared by the test programs: private folders and registry keys, message pumping.
#include <windows.h>
#include <functional>
#include <string>

namespace testing_support {

// A fresh folder under the temporary directory, removed with its contents at scope end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::wstring& path() const { return m_path; }
    std::wstring File(const std::wstring& name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;  // absolute, no trailing backslash
};

// A fresh key below HKCU\Software\TamrelTests, deleted with its subkeys at scope end.
class TempRegKey {
public:
    TempRegKey();
    ~TempRegKey();
    TempRegKey(const TempRegKey&) = delete;
    TempRegKey& operator=(const TempRegKey&) = delete;
    const std::wstring& subkey() const { return m_subkey; }

private:
    std::wstring m_subkey;  // relative to HKCU
};

// Pumps this thread's messages until cond() holds or timeoutMs passes; returns cond().
bool PumpUntil(const std::function<bool()>& cond, DWORD timeoutMs = 5000);

bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool ReadFileBytes(const std::wstring& path, std::string* bytes);
bool FileExists(const std::wstring& path);

// The folder of the running test program (the build's bin folder).
std::wstring ExeDir();

}  // namespace testing_support
