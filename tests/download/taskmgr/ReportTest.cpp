// The statistics reports: the fields of the start-download and download-OK records as the
// host's statistics channel receives them, and the worker threads that post them.
#include "tests/download/taskmgr/DownloadMgrFixture.h"

#include <ctime>
#include <utility>

#include "download/StatisticsReports.h"

namespace {

// The utility DLL stand-in's statistics channel, bound at run time.
template <class Fn>
Fn Zora(const char* name) {
    // A module that is already loaded from this path is handed back as the same instance, so the
    // reports counted and cleared here are those recorded by the DLL in this process.
    HMODULE zoralib = LoadLibraryW((testing_support::ExeDir() + L"\\zoralib.dll").c_str());
    // The step through void* avoids the compiler warning about casting between unrelated function
    // pointer types. Callers invoke the result at once, so the name must be one the DLL exports.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(zoralib, name)));
}
int PostedCount() { return Zora<int (*)()>("ZoraStandinPostedReportCount")(); }
void ClearPosted() { Zora<void (*)()>("ZoraStandinClearPostedReports")(); }
void HoldPosts(bool hold) { Zora<void (*)(BOOL)>("ZoraStandinHoldPosts")(hold ? TRUE : FALSE); }
// The buffer starts zeroed, so the result is a terminated string even if the call writes nothing.
std::wstring DiskId() {
    wchar_t id[260] = {};
    Zora<BOOL (*)(wchar_t*, int)>("Ky_GetDiskId")(id, 260);
    return id;
}

// Escapes become bytes first and the bytes are read as UTF-8 afterwards, because one character can
// span several escapes: %E5%89%A7 gives three bytes and then the single character 剧. Decoding
// escape by escape would tear it apart.
std::wstring PercentDecoded(const std::wstring& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the percent sign. In "%41" the size is 3 and 0 + 2
        // < 3 holds; a percent sign nearer the end is copied as it stands.
        if (text[i] == L'%' && i + 2 < text.size()) {
            bytes += static_cast<char>(wcstoul(text.substr(i + 1, 2).c_str(), nullptr, 16));
            // Skips the two hex digits; the loop's own increment passes the percent sign.
            i += 2;
        } else {
            // The cast keeps only the low byte, which is enough for the ASCII text of an escaped
            // query.
            bytes += static_cast<char>(text[i]);
        }
    }
    // The first call only measures. The length is passed explicitly, so no terminator is counted,
    // and empty input gives 0 and an empty string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
    return out;
}

// One posted report: its name and its fields in order.
struct Report {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> fields;
    // The marker text for an absent key makes it differ from a field that is present but empty.
    // With a repeated key the first one wins.
    std::wstring Field(const wchar_t* key) const {
        for (const auto& f : fields)
            if (f.first == key) return f.second;
        return L"(missing)";
    }
    // Order and duplicates are kept, so one comparison with kKeys catches a missing, extra,
    // repeated or misplaced field.
    std::vector<std::wstring> Keys() const {
        std::vector<std::wstring> keys;
        for (const auto& f : fields) keys.push_back(f.first);
        return keys;
    }
};

// Splits a text of the form name?key=value&key=value. The index counts from 0, so the number of
// reports before an action is also the index of the report that action causes.
Report Posted(int index) {
    Report r;
    BSTR text = Zora<BSTR (*)(int)>("ZoraStandinPostedReport")(index);
    // SysStringLen gives 0 for a null BSTR, so a null answer becomes an empty report instead of a
    // crash.
    std::wstring s(text ? text : L"", SysStringLen(text));
    SysFreeString(text);
    const size_t q = s.find(L'?');
    r.name = s.substr(0, q);
    // Without a question mark the whole text is the name and the loop below has nothing to read.
    size_t pos = q == std::wstring::npos ? s.size() : q + 1;
    while (pos < s.size()) {
        size_t end = s.find(L'&', pos);
        if (end == std::wstring::npos) end = s.size();
        const std::wstring pair = s.substr(pos, end - pos);
        const size_t eq = pair.find(L'=');
        // Decoding comes after the splitting, so an escaped ampersand or equals sign inside a
        // value cannot be taken for a separator. Only the first equals sign divides the pair.
        r.fields.emplace_back(PercentDecoded(pair.substr(0, eq)),
                              eq == std::wstring::npos ? L"" : PercentDecoded(pair.substr(eq + 1)));
        // After the last pair this goes past the end of the text, which ends the loop.
        pos = end + 1;
    }
    return r;
}

const std::vector<std::wstring> kKeys = {L"Action", L"A", L"B", L"C", L"D", L"E", L"F",
                                         L"G", L"H", L"I", L"J", L"K", L"L"};

class Reports : public AddDownload {
protected:
    void SetUp() override {
        AddDownload::SetUp();
        // The records live in the DLL and outlast a test, so they are emptied before each one.
        ClearPosted();
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT may leave the posts held; they are released before
        // the base fixture is taken down.
        HoldPosts(false);
        AddDownload::TearDown();
    }
    // Waits for the report the worker thread posts.
    Report NextReport(int before) {
        // The caller must take the count before it starts the action, as the worker thread may
        // post at any moment after that.
        EXPECT_TRUE(PumpUntil([&] { return PostedCount() > before; })) << "no report was posted";
        return Posted(before);
    }
    static void ExpectCommonFields(const Report& r) {
        EXPECT_EQ(L"clientapp", r.name);
        EXPECT_EQ(kKeys, r.Keys());
        EXPECT_EQ(L"0", r.Field(L"Action"));
        EXPECT_EQ(L"18", r.Field(L"A"));
        EXPECT_EQ(L"1", r.Field(L"B"));
        EXPECT_EQ(DiskId(), r.Field(L"C"));
        // The clock is read after the post, so five seconds of tolerance cover the delay of the
        // thread.
        const long long now = static_cast<long long>(std::time(nullptr));
        EXPECT_LE(std::llabs(_wtoi64(r.Field(L"K").c_str()) - now), 5) << "not the Unix time: " << r.Field(L"K");
    }
};

struct StartCase {
    long channelType, selFt;
    const wchar_t* i;
    const wchar_t* l;
};

TEST_F(Reports, AStartedDownloadReportsItsChannelTwiceAndItsFormat) {
    const StartCase cases[] = {{3, -1, L"1", L"18446744073709551615"}, {1, 2, L"0", L"2"}, {2, 0, L"1", L"0"}};
    SetPlayerHoldAnswers(true);
    long channelId = 1500;
    for (const StartCase& sc : cases) {
        SCOPED_TRACE(testing::Message() << sc.channelType << " " << sc.selFt);
        // Each case gets its own id, 1501 to 1503, so the lookup by channel id cannot find the
        // item of an earlier case.
        ++channelId;
        ASSERT_EQ(S_OK, m_mgr->AddHjTask2(channelId, 3, 0, sc.channelType, CComBSTR(L"剧集"), nullptr, 0, 0, sc.selFt,
                                          nullptr, nullptr));
        CComPtr<ICollectionFolder> folder;
        m_mgr->GetCollectionFolder(&folder);
        CComPtr<IDispatch> item;
        folder->GetCollectionItemByChannelId(channelId, &item);
        CComQIPtr<ITask> episode(item);
        ASSERT_TRUE(episode);
        const int before = PostedCount();
        CComPtr<IDownloadingTask> task;
        ASSERT_EQ(S_OK, m_mgr->downloadChannel2(episode, &task));
        ASSERT_TRUE(task);
        const Report r = NextReport(before);
        ExpectCommonFields(r);
        EXPECT_EQ(L"0", r.Field(L"D"));
        EXPECT_EQ(std::to_wstring(channelId), r.Field(L"E"));
        EXPECT_EQ(L"剧集", r.Field(L"F"));
        EXPECT_EQ(L"0", r.Field(L"G"));
        EXPECT_EQ(L"0", r.Field(L"H"));
        EXPECT_EQ(sc.i, r.Field(L"I"));
        EXPECT_EQ(std::to_wstring(channelId), r.Field(L"J")) << "the channel id again";
        EXPECT_EQ(sc.l, r.Field(L"L"));
    }
}

struct OkCase {
    const char* why;
    LONGLONG size;
    long costMs, channelType, selFt;
    const wchar_t *g, *h, *i, *j, *l;
};

TEST_F(Reports, AFinishedDownloadReportsItsTimeAndAverageSpeed) {
    // G is the time in whole seconds, so 999 ms gives 0. H is KiB per second and has to come from
    // the milliseconds, since G may be 0: 2048000 bytes are 2000 KiB, and 2000 / 0.999 is 2002
    // after truncation; 1048576 bytes in 500 ms give 2048.
    const OkCase cases[] = {
        {"10 MiB in 4 s", 10485760, 4000, 0, -1, L"4", L"2560", L"0", L"0", L"18446744073709551615"},
        {"under a second", 2048000, 999, 3, 2, L"0", L"2002", L"1", L"1", L"2"},
        {"a VIP programme", 1048576, 500, 1, 0, L"0", L"2048", L"0", L"1", L"0"},
    };
    for (const OkCase& oc : cases) {
        SCOPED_TRACE(oc.why);
        CComObject<CFinishTask>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<CFinishTask>::CreateInstance(&object));
        // CreateInstance returns an object with a reference count of 0; this pointer takes the
        // first reference and thereby owns it.
        CComPtr<IFinishTask> task(object);
        task->put_channelId(1511);
        // The ampersand must arrive escaped, or field F would end after "Film ".
        task->put_origName(CComBSTR(L"Film & more"));
        task->put_fileSize(oc.size);
        task->put_costTime(oc.costMs);
        task->put_channelType(oc.channelType);
        task->put_selFt(oc.selFt);
        const int before = PostedCount();
        ReportDownloadOk(task);
        const Report r = NextReport(before);
        ExpectCommonFields(r);
        EXPECT_EQ(L"1", r.Field(L"D"));
        EXPECT_EQ(L"1511", r.Field(L"E"));
        EXPECT_EQ(L"Film & more", r.Field(L"F"));
        EXPECT_EQ(oc.g, r.Field(L"G"));
        EXPECT_EQ(oc.h, r.Field(L"H"));
        EXPECT_EQ(oc.i, r.Field(L"I"));
        EXPECT_EQ(oc.j, r.Field(L"J")) << "the VIP flag";
        EXPECT_EQ(oc.l, r.Field(L"L"));
    }
    CComObject<CFinishTask>* object = nullptr;
    ASSERT_EQ(S_OK, CComObject<CFinishTask>::CreateInstance(&object));
    CComPtr<IFinishTask> instant(object);
    instant->put_fileSize(1000);
    const int before = PostedCount();
    ReportDownloadOk(instant);
    // That nothing comes can only be shown by waiting, here for 300 ms.
    EXPECT_FALSE(PumpUntil([&] { return PostedCount() > before; }, 300)) << "a cost time of 0 was reported";
}

TEST_F(Reports, AReportThreadKeepsTheLibraryLoadedUntilItEnds) {
    const std::wstring dll = testing_support::ExeDir() + L"\\tamrel.dll";
    HMODULE library = LoadLibraryW(dll.c_str());
    ASSERT_NE(nullptr, library);
    {
        using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
        auto getClassObject =
            reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
        ASSERT_NE(nullptr, getClassObject);
        // These pointers sit in an inner block because their Release code is inside the library:
        // they must be gone before FreeLibrary.
        CComPtr<IClassFactory> factory;
        ASSERT_EQ(S_OK, getClassObject(CLSID_DownloadMgr, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        CComPtr<IDownloadMgr> mgr;
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IDownloadMgr, reinterpret_cast<void**>(&mgr)));
        CComObject<CDownloadingTask>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<CDownloadingTask>::CreateInstance(&object));
        CComPtr<IDownloadingTask> prepared(object);
        prepared->put_channelId(1521);
        prepared->put_catalogId(1);
        prepared->put_origName(CComBSTR(L"Pinned"));
        // Held before the download starts, so the report thread is still busy when the test gives
        // up its own reference to the library.
        HoldPosts(true);
        CComPtr<IDownloadingTask> task;
        ASSERT_EQ(S_OK, mgr->downloadChannel2(prepared, &task));
        ASSERT_TRUE(task) << "the library's manager made no task";
        mgr->RemoveTask(task, VARIANT_FALSE);
    }
    FreeLibrary(library);
    // GetModuleHandleW adds no reference, so asking does not itself keep the library loaded.
    EXPECT_NE(nullptr, GetModuleHandleW(dll.c_str())) << "unloaded under a running report thread";
    HoldPosts(false);
    EXPECT_TRUE(PumpUntil([&] { return GetModuleHandleW(dll.c_str()) == nullptr; }))
        << "the report thread did not let the library go";
}

}  // namespace
