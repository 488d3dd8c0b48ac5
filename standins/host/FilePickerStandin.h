#pragma once
// The host's folder picker ("filepicker;1", and "OpenFolderDialog" for the folder chosen
// last): Show answers at once with the choice the test set, as a person would.
#include <windows.h>
#include <string>

#include "host/IFilePicker.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

class CFilePickerStandin : public NoTypeInfoDispatch<RefCounted<IFilePicker>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE Prepare(IDispatch* parent, BSTR title, long mode) override;
    HRESULT STDMETHODCALLTYPE GetPath(BSTR* path) override;
    // 0 and the chosen path when the test chose one; 1 (cancelled) otherwise.
    HRESULT STDMETHODCALLTYPE Show(long* result) override;

    // What the next Show picks; empty: the person cancels.
    void SetChoice(const std::wstring& path) { m_choice = path; }
    // The path GetPath answers without a Show ("OpenFolderDialog").
    void SetPath(const std::wstring& path) { m_path = path; }
    const std::wstring& title() const { return m_title; }
    long mode() const { return m_mode; }
    int shows() const { return m_shows; }

private:
    std::wstring m_choice, m_path, m_title;
    long m_mode = 0;
    int m_shows = 0;
};

// A picker registered as "filepicker;1" and one as "OpenFolderDialog"; null before UbexStartup.
CComPtr<CFilePickerStandin> InstallFilePicker();
CComPtr<CFilePickerStandin> InstallOpenFolderDialog();

}  // namespace host_standins
