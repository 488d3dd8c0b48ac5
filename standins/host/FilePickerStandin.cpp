/*
 * Stands in for a folder dialog without showing one: Show copies the test's choice to the path,
 * and GetPath hands that path out. The title and mode given to Prepare are kept for the test to
 * read and do not affect the answer.
 */
#include "standins/host/FilePickerStandin.h"

#include <oleauto.h>
#include <new>

#include "standins/host/HostStandins.h"

namespace host_standins {

HRESULT STDMETHODCALLTYPE CFilePickerStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IFilePicker))) {
        return E_NOINTERFACE;
    }
    *out = static_cast<IFilePicker*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFilePickerStandin::Prepare(IDispatch*, BSTR title, long mode) {
    m_title.assign(title ? title : L"", SysStringLen(title));
    m_mode = mode;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFilePickerStandin::GetPath(BSTR* path) {
    if (!path) return E_POINTER;
    *path = SysAllocStringLen(m_path.data(), static_cast<UINT>(m_path.size()));
    return *path ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE CFilePickerStandin::Show(long* result) {
    if (!result) return E_POINTER;
    ++m_shows;
    // A cancelled Show leaves m_path as it was, so GetPath still answers an earlier choice or the
    // path set by the test.
    if (m_choice.empty()) {
        *result = 1;
        return S_OK;
    }
    m_path = m_choice;
    *result = 0;
    return S_OK;
}

namespace {
CComPtr<CFilePickerStandin> Install(const wchar_t* name) {
    CComPtr<CFilePickerStandin> picker;
    picker.Attach(new (std::nothrow) CFilePickerStandin());
    // Each call makes a separate picker, so the two names share no choice, path or counters.
    if (!picker || FAILED(RegisterStandin(name, static_cast<IFilePicker*>(picker.p)))) return nullptr;
    return picker;
}
}  // namespace

CComPtr<CFilePickerStandin> InstallFilePicker() { return Install(kFilePickerContract); }
CComPtr<CFilePickerStandin> InstallOpenFolderDialog() { return Install(kOpenFolderDialogName); }

}  // namespace host_standins
