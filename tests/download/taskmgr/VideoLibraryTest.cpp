// The Windows 7 video libraries, on a shell of the test's own: Wine has no shell library
// object, so the steps are checked against one that records what it is asked.
#include "tests/download/taskmgr/DownloadMgrFixture.h"

#include <knownfolders.h>
#include <shlobj.h>

#include "download/VideoLibrary.h"
#include "standins/host/RefCounted.h"

namespace {

// What the fake shell holds and was asked.
struct FakeShell {
    // Set by a test as the starting state, and by a successful SaveInKnownFolder, so a later open
    // finds the library just created.
    bool ownLibraryExists = false;
    bool openFailsTransiently = false;   // the own library is there but cannot be opened now
    bool itemFunctionMissing = false;    // the shell lacks SHCreateItemFromParsingName
    bool overwritten = false;            // an existing own library was replaced
    std::vector<std::wstring> calls;     // "LoadVideos", "LoadItem", "Save <flags>", "AddFolder <path>", "Commit"
};
// Global because the fake shell is reached through plain function pointers that carry no context.
// Each case must assign a fresh value before it starts.
FakeShell g_shell;

class FakeItem : public host_standins::RefCounted<IShellItem> {
public:
    explicit FakeItem(const wchar_t* path) : m_path(path ? path : L"") {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IShellItem)) return E_NOINTERFACE;
        *out = static_cast<IShellItem*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE BindToHandler(IBindCtx*, REFGUID, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetParent(IShellItem**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDisplayName(SIGDN, LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAttributes(SFGAOF, SFGAOF*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Compare(IShellItem*, SICHINTF, int*) override { return E_NOTIMPL; }
    // Lets AddFolder record which folder it was given.
    const std::wstring& path() const { return m_path; }

private:
    std::wstring m_path;  // what the item was made from
};

class FakeLibrary : public host_standins::RefCounted<IShellLibrary> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IShellLibrary)) return E_NOINTERFACE;
        *out = static_cast<IShellLibrary*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE LoadLibraryFromItem(IShellItem*, DWORD mode) override {
        // Recorded before the checks, as in the other methods that keep a record, so failed
        // attempts show up in the sequence too.
        g_shell.calls.push_back(L"LoadItem");
        // The library is changed and committed after it is opened, so read-only access would not
        // do.
        if (mode != STGM_READWRITE) return E_INVALIDARG;
        // Tested before existence: a library that is there but in use must report a sharing
        // violation, not a missing file, because the caller has to tell the two apart from a real
        // absence.
        if (g_shell.openFailsTransiently) return HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
        return g_shell.ownLibraryExists ? S_OK : STG_E_FILENOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE LoadLibraryFromKnownFolder(REFKNOWNFOLDERID id, DWORD mode) override {
        g_shell.calls.push_back(L"LoadVideos");
        // The conditional applies to both comparisons together, so the right folder with the wrong
        // mode is refused as well.
        return IsEqualGUID(id, FOLDERID_VideosLibrary) && mode == STGM_READWRITE ? S_OK : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE AddFolder(IShellItem* item) override {
        // The cast holds because the items come from the two fake creation functions below, which
        // make nothing but FakeItem.
        g_shell.calls.push_back(L"AddFolder " + static_cast<FakeItem*>(item)->path());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveFolder(IShellItem*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFolders(LIBRARYFOLDERFILTER, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResolveFolder(IShellItem*, DWORD, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDefaultSaveFolder(DEFAULTSAVEFOLDERTYPE, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDefaultSaveFolder(DEFAULTSAVEFOLDERTYPE, IShellItem*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOptions(LIBRARYOPTIONFLAGS*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetOptions(LIBRARYOPTIONFLAGS, LIBRARYOPTIONFLAGS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFolderType(FOLDERTYPEID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetFolderType(REFFOLDERTYPEID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIcon(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetIcon(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Commit() override {
        g_shell.calls.push_back(L"Commit");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Save(IShellItem*, LPCWSTR, LIBRARYSAVEFLAGS, IShellItem**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SaveInKnownFolder(REFKNOWNFOLDERID id, LPCWSTR name, LIBRARYSAVEFLAGS flags,
                                                IShellItem** saved) override {
        // The optional result is always set to null, even on success, so callers cannot rely on
        // getting an item back.
        if (saved) *saved = nullptr;
        // The text after "Save " is the library's name, which is what the expected sequences
        // compare.
        g_shell.calls.push_back(L"Save " + std::wstring(name ? name : L""));
        if (!IsEqualGUID(id, FOLDERID_UsersLibraries)) return E_INVALIDARG;
        // An existing library is refused unless the caller asks to replace it, so a cautious save
        // cannot destroy it.
        if (g_shell.ownLibraryExists && flags != LSF_OVERRIDEEXISTING) return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
        // Gets past the check above with an existing library only when replacing was asked for.
        // The flag stays set once raised, so a later save cannot hide it.
        g_shell.overwritten |= g_shell.ownLibraryExists;
        g_shell.ownLibraryExists = true;
        return S_OK;
    }
};

// The new object's first reference passes to the caller, who has to release it.
HRESULT CreateFakeLibrary(IShellLibrary** out) {
    *out = new FakeLibrary();
    return S_OK;
}

HRESULT WINAPI FakeItemFromParsingName(PCWSTR path, IBindCtx*, REFIID iid, void** out) {
    CComPtr<FakeItem> item;
    // The pointer owns the starting reference and QueryInterface adds one for the caller. If the
    // interface is refused, the item is freed on return.
    item.Attach(new FakeItem(path));
    return item->QueryInterface(iid, out);
}

HRESULT WINAPI FakeItemInKnownFolder(REFKNOWNFOLDERID id, DWORD, PCWSTR name, REFIID iid, void** out) {
    if (!IsEqualGUID(id, FOLDERID_UsersLibraries)) return E_INVALIDARG;
    CComPtr<FakeItem> item;
    // Here the item's path is the bare library name, as the folder is already given by its id.
    item.Attach(new FakeItem(name));
    return item->QueryInterface(iid, out);
}

// The module name is ignored. A name not known here gives null, just as GetProcAddress does, so
// the code under test sees it as a function the shell lacks.
FARPROC FindFakeFunction(const wchar_t*, const char* name) {
    if (strcmp(name, "SHCreateItemFromParsingName") == 0)
        return g_shell.itemFunctionMissing ? nullptr
                                           : reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FakeItemFromParsingName));
    if (strcmp(name, "SHCreateItemInKnownFolder") == 0)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FakeItemInKnownFolder));
    return nullptr;
}

const ShellLibraryCalls kFakeShell = {&CreateFakeLibrary, &FindFakeFunction};
constexpr wchar_t kFolder[] = L"C:\\Downloads\\Vyro";

using Lines = std::vector<std::wstring>;

TEST(VideoLibrary, TheVideosLibraryIsCommittedOnlyWhenTheFolderWentIn) {
    g_shell = FakeShell();
    EXPECT_EQ(S_OK, AddPathToVideosLibrary(kFolder, kFakeShell));
    // The whole sequence is compared, so an extra call or a commit ahead of the folder would fail
    // too.
    EXPECT_EQ(Lines({L"LoadVideos", std::wstring(L"AddFolder ") + kFolder, L"Commit"}), g_shell.calls);

    g_shell = FakeShell();
    // The library still opens, but no item can be made for the folder. The sequence therefore has
    // to stop after the first call.
    g_shell.itemFunctionMissing = true;
    EXPECT_TRUE(FAILED(AddPathToVideosLibrary(kFolder, kFakeShell))) << "a missing shell function counted as success";
    EXPECT_EQ(Lines({L"LoadVideos"}), g_shell.calls) << "committed although nothing was added";
}

TEST(VideoLibrary, TheClientsOwnLibraryIsCreatedOnlyWhenThereIsNone) {
    ASSERT_TRUE(IsWindows7()) << "the test prefix reports Windows 7; the own library is kept for it";
    struct Case {
        const char* why;
        bool exists, transient;
        HRESULT result;
        Lines calls;
        bool overwritten;
    };
    const std::wstring add = std::wstring(L"AddFolder ") + kFolder;
    const std::wstring save = std::wstring(L"Save ") + kOwnLibraryName;
    // A missing library is opened in vain, saved, opened again and then filled. One that exists is
    // opened twice, without a save in between. In the last row the open fails with a sharing
    // violation, the save is refused because the library exists, and that refusal is the result:
    // no folder is added and nothing is committed.
    const Case cases[] = {
        {"missing: created, then the folder added", false, false, S_OK,
         {L"LoadItem", save, L"LoadItem", add, L"Commit"}, false},
        {"there: the folder added", true, false, S_OK, {L"LoadItem", L"LoadItem", add, L"Commit"}, false},
        {"there but not openable now: left alone", true, true, HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS),
         {L"LoadItem", save}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        g_shell = FakeShell();
        // Set after the reset above, which would otherwise wipe out the case's starting state.
        g_shell.ownLibraryExists = c.exists;
        g_shell.openFailsTransiently = c.transient;
        EXPECT_EQ(c.result, AddPathToOwnLibrary(kFolder, kFakeShell));
        EXPECT_EQ(c.calls, g_shell.calls);
        EXPECT_EQ(c.overwritten, g_shell.overwritten) << "the existing library was replaced";
    }
}

}  // namespace
