#include "standins/host/PlayListCatalogue.h"

#include <oleauto.h>
#include <shlwapi.h>

#include "host/ICloudTaskInfo.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/CloudStandins.h"
#include "standins/host/LocalManagerStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/RecordListStandin.h"

namespace host_standins {
namespace {

constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\thunder_is1";
// In seconds, because ages are subtracted from "now" in seconds since 1970 and only the result is
// turned into file time ticks.
constexpr LONGLONG kDay = 86400;

// A FILETIME counts 100 ns ticks since 1601. Subtracting the ticks between 1601 and 1970 and
// dividing by 10,000,000 ticks a second gives seconds since 1970; the fraction is dropped.
LONGLONG ClockNow() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<LONGLONG>((ticks - 116444736000000000ULL) / 10000000ULL);
}

// The reverse of ClockNow's conversion: 0 gives 116444736000000000, and one day, 86400 seconds,
// adds 864000000000 ticks.
LONGLONG FileTimeOf(LONGLONG secondsSince1970) {
    return secondsSince1970 * 10000000LL + 116444736000000000LL;
}

// Each overload fixes which interface's IDispatch pointer stands for a node in a list, so the code
// below need not repeat the cast for each node type.
CComPtr<IDispatch> AsNode(IChannelInfo* channel) { return CComPtr<IDispatch>(channel); }
CComPtr<IDispatch> AsNode(CCatalogNodeStandin* node) { return CComPtr<IDispatch>(static_cast<ICatalogInfo*>(node)); }
CComPtr<IDispatch> AsNode(CLocalFileNodeStandin* node) { return CComPtr<IDispatch>(static_cast<ILocalFileInfo*>(node)); }
CComPtr<IDispatch> AsNode(CCloudTaskNodeStandin* node) { return CComPtr<IDispatch>(static_cast<ICloudTaskInfo*>(node)); }
CComPtr<IDispatch> AsNode(CTvChannelStandin* node) { return CComPtr<IDispatch>(static_cast<ILiveTvEntry*>(node)); }
CComPtr<IDispatch> AsNode(CLiveTvFolderStandin* node) { return CComPtr<IDispatch>(static_cast<ILiveTvFolder*>(node)); }

CComPtr<IChannelInfo> Episode(long id, long programme, long order, const std::wstring& name) {
    ChannelNodeValues v;
    v.id = id;
    v.collectionId = programme;
    v.orderNumber = order;
    v.name = name;
    v.episodeName = name;
    v.duration = 45 * 60;
    v.category = 1;
    return MakeChannelNode(v);
}

// Writes a small file and dates it; false when it cannot be made.
bool MakeFile(const std::wstring& path, LONGLONG secondsSince1970) {
    // CREATE_ALWAYS empties a file left by an earlier run, so the same folder can be filled again.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const char bytes[] = "stand-in video";
    DWORD written = 0;
    // The size leaves out the literal's closing null: sizeof is 15, so 14 bytes are written, and
    // the result below compares with the same number.
    WriteFile(file, bytes, sizeof bytes - 1, &written, nullptr);
    const LONGLONG t = FileTimeOf(secondsSince1970);
    FILETIME ft = {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    // The dates are set after the write, since writing would otherwise move the last-write time to
    // the present.
    SetFileTime(file, &ft, &ft, &ft);
    CloseHandle(file);
    return written == sizeof bytes - 1;
}

// The OLE date of the local midnight that begins the day of a time.
DATE LocalMidnight(LONGLONG secondsSince1970, long* yyyymmdd, double* hoursIn) {
    const LONGLONG t = FileTimeOf(secondsSince1970);
    FILETIME ft = {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    SYSTEMTIME utc = {}, local = {};
    FileTimeToSystemTime(&ft, &utc);
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    *yyyymmdd = local.wYear * 10000L + local.wMonth * 100L + local.wDay;
    *hoursIn = local.wHour + local.wMinute / 60.0;
    // The date and hours must be taken before this line, which clears the time of day they are
    // read from.
    local.wHour = local.wMinute = local.wSecond = local.wMilliseconds = 0;
    DATE midnight = 0;
    SystemTimeToVariantTime(&local, &midnight);
    return midnight;
}

}  // namespace

// Checks what it needs before changing anything. The result is written to out only at the end, so
// a failure while making the local files leaves out untouched, though the lists set before that
// point stay installed.
HRESULT InstallPlayListCatalogue(const PlayListCatalogueOptions& options, PlayListCatalogue* out) {
    CChannelManagerStandin* manager = InstalledChannelManager();
    CRecordListStandin* favorites = InstalledFavorites();
    CRecordListStandin* recent = InstalledRecentList();
    if (!manager || !favorites || !recent || !out) return E_FAIL;
    // A given time makes every date repeatable; 0 means the system clock.
    const LONGLONG now = options.now ? options.now : ClockNow();
    PlayListCatalogue c;

    // Programmes and their episodes.
    c.longSeries = 1000;
    // Programme ids lie 100 apart because an episode's id is its programme's id plus its number:
    // 1001 to 1060 and 1101 to 1108 cannot meet. Single films take 1200 and a few ids above it.
    c.shortSeries = 1100;
    c.film = 1200;
    ChannelNodeValues pv;
    pv.id = c.longSeries;
    pv.name = L"The Long Voyage";
    pv.isCollection = true;
    pv.episodeCount = 60;
    pv.category = 1;
    pv.catalogId = 1;
    CComPtr<IChannelInfo> longSeries = MakeChannelNode(pv);
    std::vector<CComPtr<IDispatch>> catalogues;
    // Splits the 60 episodes into two catalogues: part 0 holds 1 to 30 under id 10, named "1-30",
    // and part 1 holds 31 to 60 under id 11, named "31-60".
    for (long part = 0; part < 2; ++part) {
        std::vector<CComPtr<IDispatch>> episodes;
        for (long i = 1; i <= 30; ++i) {
            const long n = part * 30 + i;
            CComPtr<IChannelInfo> e = Episode(c.longSeries + n, c.longSeries, n, L"The Long Voyage " + std::to_wstring(n));
            // The cast relies on MakeChannelNode building a CChannelNodeStandin. The episode's
            // catalogue id must equal the cv.id set below, or episode and catalogue would
            // disagree.
            static_cast<CChannelNodeStandin*>(e.p)->values().episodeCatalogId = 10 + part;
            episodes.push_back(AsNode(e));
        }
        CatalogNodeValues cv;
        cv.id = 10 + part;
        cv.name = std::to_wstring(part * 30 + 1) + L"-" + std::to_wstring(part * 30 + 30);
        catalogues.push_back(AsNode(NewCatalogNode(cv, episodes)));
    }
    // The children given here are catalogue nodes that hold the episodes; the short series below
    // hands over its episodes directly, so both shapes of list occur.
    manager->SetEpisodes(0, c.longSeries, longSeries, catalogues);

    // Starting from fresh values keeps fields set for the long series, such as catalogId, from
    // leaking into this one.
    pv = ChannelNodeValues();
    pv.id = c.shortSeries;
    pv.name = L"Eight Little Stories";
    pv.isCollection = true;
    pv.episodeCount = 8;
    pv.category = 3;
    CComPtr<IChannelInfo> shortSeries = MakeChannelNode(pv);
    std::vector<CComPtr<IDispatch>> shortEpisodes;
    for (long n = 1; n <= 8; ++n) {
        shortEpisodes.push_back(AsNode(Episode(c.shortSeries + n, c.shortSeries, n, L"Story " + std::to_wstring(n))));
    }
    manager->SetEpisodes(0, c.shortSeries, shortSeries, shortEpisodes);

    pv = ChannelNodeValues();
    pv.id = c.film;
    pv.name = L"Quiet Harbour";
    pv.programType = 2;
    pv.duration = 100 * 60;
    CComPtr<IChannelInfo> film = MakeChannelNode(pv);

    // Watch records over several weeks, newest first, and their local watch records.
    struct Watched {
        // Equal programme and episode ids mark a film that stands alone. {1000, 1012, 0, 600} is
        // episode 12 of the long series, watched today.
        long programme, episode, daysAgo, position;
    } records[] = {{c.longSeries, c.longSeries + 12, 0, 600}, {c.shortSeries, c.shortSeries + 3, 1, 1200},
                   {c.film, c.film, 3, 5400},                    {c.film + 3, c.film + 3, 9, 30},
                   {c.film + 1, c.film + 1, 24, 100},            {c.film + 2, c.film + 2, 40, 0}};
    CLocalManagerStandin* local = InstalledLocalManager();
    for (const Watched& w : records) {
        ChannelNodeValues rv;
        const bool programme = w.programme != w.episode;
        // A record of a series carries the programme's id and names the episode separately: 1000
        // with episodeId 1012. A film carries its own id, 1200, with episodeId and collectionId 0.
        rv.id = programme ? w.programme : w.episode;
        rv.isCollection = programme;
        rv.episodeId = programme ? w.episode : 0;
        rv.collectionId = programme ? w.programme : 0;
        rv.name = w.programme == c.longSeries ? L"The Long Voyage"
                  : w.programme == c.shortSeries ? L"Eight Little Stories"
                  : w.episode == c.film          ? L"Quiet Harbour"
                                                 : L"Film " + std::to_wstring(w.episode);
        rv.time = FileTimeOf(now - w.daysAgo * kDay);
        rv.playPosition = w.position;
        rv.duration = 45 * 60;
        // Only the record from one day ago gets 4, so the list holds two different device kinds.
        rv.deviceKind = w.daysAgo == 1 ? 4 : 0;
        CComPtr<IChannelInfo> record = MakeChannelNode(rv);
        // The history and the recent list are given the same node object, not two copies.
        manager->History()->Append(AsNode(record));
        recent->Add(AsNode(record));
        c.watched.push_back(rv.id);
        if (local) {
            // Takes plain seconds, unlike the node's time above, which is in file time ticks.
            local->Watched(programme ? w.programme : 0, 0, w.episode, now - w.daysAgo * kDay);
            // Watched must run first: at() throws when no record exists under the episode id. The
            // record is copied, completed with position and length, and stored again through
            // SetRecord.
            WatchRecord wr = local->records().at(w.episode);
            wr.position = w.position;
            wr.length = 45 * 60;
            local->SetRecord(w.episode, wr);
        }
    }

    // Favourites: two programmes and a film, added days apart.
    struct Favorite {
        long id;
        bool programme;
        const wchar_t* name;
        long daysAgo;
    } favs[] = {{c.longSeries, true, L"The Long Voyage", 2}, {c.shortSeries, true, L"Eight Little Stories", 12},
                {c.film + 5, false, L"Northern Lights", 30}};
    for (const Favorite& f : favs) {
        ChannelNodeValues fv;
        fv.id = f.id;
        fv.isCollection = f.programme;
        fv.name = f.name;
        fv.time = FileTimeOf(now - f.daysAgo * kDay);
        favorites->Add(AsNode(MakeChannelNode(fv)));
        c.favorites.push_back(f.id);
    }

    // Recommended programmes.
    std::vector<CComPtr<IDispatch>> recommended;
    for (long i = 0; i < 3; ++i) {
        ChannelNodeValues rv;
        rv.kind = NODE_RECOMMENDED;
        rv.id = 1300 + i;
        rv.name = L"Recommended " + std::to_wstring(i + 1);
        recommended.push_back(AsNode(MakeChannelNode(rv)));
        c.recommended.push_back(rv.id);
    }
    manager->SetRecommended(recommended);

    // Live TV: two folders of channels, each with today's guide in hour slots.
    long today = 0;
    double hours = 0;
    // One call gives the guide's starting point, the date and the hour, so all channels agree on
    // what today is.
    const DATE midnight = LocalMidnight(now, &today, &hours);
    struct Folder {
        const wchar_t* name;
        std::vector<std::pair<long, const wchar_t*>> channels;
    } folders[] = {{L"Central", {{60, L"News One"}, {61, L"Sports Live"}}}, {L"Regional", {{62, L"City Channel"}}}};
    std::vector<CComPtr<IDispatch>> folderNodes;
    for (const Folder& f : folders) {
        std::vector<CComPtr<IDispatch>> entries;
        for (const auto& ch : f.channels) {
            TvChannelValues tv;
            tv.id = ch.first;
            tv.name = ch.second;
            tv.date = today;
            tv.programmes = MakeGuideDay(midnight, std::vector<int>(24, 60), std::wstring(ch.second) + L" hour");
            // The guide has 24 equal slots from local midnight, so the whole hours passed are the
            // index of the current one: 14:30 gives 14.5 and slot 14. The range is 0 to 23.
            tv.currentIndex = static_cast<long>(hours);
            entries.push_back(AsNode(NewTvChannel(tv)));
            c.tvChannels.push_back(ch.first);
        }
        folderNodes.push_back(AsNode(NewLiveTvFolder(f.name, entries)));
    }
    manager->SetTvFolders(folderNodes);
    manager->SetGuideDays(60, 1, 0);

    // Local download folders of real files; one listed file is not on disk.
    if (!options.folder.empty()) {
        c.ownFolder = options.folder + L"\\Downloads";
        c.otherFolder = options.folder + L"\\OtherClient\\Downloads";
        const std::wstring show = c.ownFolder + L"\\Eight Little Stories";
        // Parents come before children, as CreateDirectoryW makes one level only; options.folder
        // itself must already exist. Results are ignored because a folder may be there from an
        // earlier run, and a missing one shows when MakeFile fails.
        for (const std::wstring& dir : {options.folder + L"\\OtherClient", c.ownFolder, c.otherFolder, show}) {
            CreateDirectoryW(dir.c_str(), nullptr);
        }
        long nextId = 5000;
        // Gives a null node when the file cannot be made, and then uses up no id and lists no
        // path. With onDisk false the node is made and its path listed, but nothing is written.
        auto file = [&](const std::wstring& path, long parent, long daysAgo, long source, bool onDisk) {
            if (onDisk && !MakeFile(path, now - daysAgo * kDay)) return CComPtr<IDispatch>();
            LocalFileValues v;
            v.id = nextId++;
            v.name = PathFindFileNameW(path.c_str());
            v.path = path;
            v.parentId = parent;
            v.time = FileTimeOf(now - daysAgo * kDay);
            v.duration = 40 * 60;
            // Only a file dated today has been partly played; here that is Quiet Harbour.
            v.playPosition = daysAgo == 0 ? 300 : 0;
            v.source = source;
            c.localFiles.push_back(path);
            return AsNode(NewLocalFileNode(v));
        };
        LocalFileValues own;
        own.id = 4000;
        own.name = L"Downloads";
        own.path = c.ownFolder;
        own.source = kLocalSourceOwn;
        LocalFileValues showFolder;
        showFolder.id = 4001;
        showFolder.name = L"Eight Little Stories";
        showFolder.path = show;
        showFolder.parentId = 4000;
        // Braced lists are evaluated from left to right, so ids and c.localFiles follow the
        // written order: the two stories get 5000 and 5001, and Quiet Harbour gets 5002.
        std::vector<CComPtr<IDispatch>> showFiles = {file(show + L"\\Story 1.mp4", 4001, 5, kLocalSourceOwn, true),
                                                     file(show + L"\\Story 2.mp4", 4001, 4, kLocalSourceOwn, true)};
        c.missingFile = c.ownFolder + L"\\Gone Tomorrow.mp4";
        std::vector<CComPtr<IDispatch>> ownFiles = {file(c.ownFolder + L"\\Quiet Harbour.mp4", 4000, 0, kLocalSourceOwn, true),
                                                    AsNode(NewLocalFolderNode(showFolder, showFiles)),
                                                    file(c.missingFile, 4000, 7, kLocalSourceOwn, false),
                                                    file(c.ownFolder + L"\\Northern Lights.mkv", 4000, 20, kLocalSourceOwn, true)};
        LocalFileValues other;
        other.id = 4100;
        other.name = L"Downloads";
        other.path = c.otherFolder;
        other.source = kLocalSourceOther;
        std::vector<CComPtr<IDispatch>> otherFiles = {file(c.otherFolder + L"\\Harbour Lights.mp4", 4100, 2, kLocalSourceOther, true)};
        for (const CComPtr<IDispatch>& f : ownFiles) {
            if (!f) return E_FAIL;
        }
        // The show's files need their own check, because their folder node above is not null even
        // when a file inside it is. Both checks come before SetList, so a list with an unmade file
        // is never installed.
        if (!showFiles[0] || !showFiles[1] || !otherFiles[0]) return E_FAIL;
        manager->SetList(kListLocalFiles, 0, 0,
                         {AsNode(NewLocalFolderNode(own, ownFiles)), AsNode(NewLocalFolderNode(other, otherFiles))});
        manager->SetLastLocalPath(c.ownFolder + L"\\Quiet Harbour.mp4");
    }

    // The cloud tree: a folder whose listing holds a task in every upload state, and a file.
    if (CRecordServiceStandin* records = InstalledRecordService()) {
        CloudTaskValues fv;
        fv.id = 7000;
        fv.name = L"From my PC";
        fv.folder = true;
        fv.pathId = L"7000";
        fv.createTime = FileTimeOf(now - 3 * kDay);
        CComPtr<CCloudTaskNodeStandin> folder = NewCloudTaskNode(fv);
        std::vector<CComPtr<IDispatch>> tasks;
        const long statuses[] = {kCloudStatusUploading, kCloudStatusDone,       kCloudStatusImportFailed, kCloudStatusWaiting,
                                 kCloudStatusPaused,    kCloudStatusUploadFailed, kCloudStatus6,          kCloudStatus8};
        // The index drives every value: i = 0 gives id 7001, path id "7001", file id "f7001" and
        // channel 9000, and i = 7 ends at 7008 and 9007. Each task is a day older than the one
        // before.
        for (size_t i = 0; i < sizeof statuses / sizeof statuses[0]; ++i) {
            CloudTaskValues tv;
            tv.id = 7001 + static_cast<long>(i);
            tv.name = L"Clip " + std::to_wstring(i + 1) + L".mp4";
            tv.pathId = std::to_wstring(tv.id);
            tv.fileId = L"f" + tv.pathId;
            tv.channelId = 9000 + static_cast<long>(i);
            tv.status = statuses[i];
            tv.createTime = FileTimeOf(now - static_cast<LONGLONG>(i) * kDay);
            tasks.push_back(AsNode(NewCloudTaskNode(tv)));
            c.cloudStatuses.push_back(statuses[i]);
        }
        // The listing is stored under the folder's own id, 7000, while the root listing below
        // holds the folder node itself, which joins the two levels.
        records->SetListing(7000, folder, tasks);
        CloudTaskValues top;
        top.id = 7100;
        top.name = L"Holiday.mp4";
        top.pathId = L"7100";
        top.channelId = 9100;
        top.createTime = FileTimeOf(now - 8 * kDay);
        records->SetListing(kCloudRootId, nullptr, {AsNode(folder), AsNode(NewCloudTaskNode(top))});
    }

    *out = c;
    return S_OK;
}

// Writes to HKEY_LOCAL_MACHINE, which normally needs administrator rights; without them the
// registry error is returned before any folder is made.
HRESULT WriteOtherClient(const std::wstring& installFolder, const std::wstring& downloadFolder) {
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
    // The size is in bytes and includes the closing null, as REG_SZ data should: a path of 4
    // characters gives 10 bytes.
    rc = RegSetValueExW(key, L"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(installFolder.c_str()),
                        static_cast<DWORD>((installFolder.size() + 1) * sizeof(wchar_t)));
    // Closed before rc is tested, so the key is released on failure too.
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
    const std::wstring profiles = installFolder + L"\\Profiles";
    // The install folder must come before Profiles inside it. WritePrivateProfileStringW creates
    // the ini file but no folders, so a folder that could not be made shows as its failure.
    CreateDirectoryW(installFolder.c_str(), nullptr);
    CreateDirectoryW(profiles.c_str(), nullptr);
    if (!WritePrivateProfileStringW(L"TaskDefaultSettings", L"DefaultPath", downloadFolder.c_str(),
                                    (profiles + L"\\config.ini").c_str())) {
        return HRESULT_FROM_WIN32(GetLastError());
    }
    return S_OK;
}

// A key that is not there counts as success, so this can be called whether or not WriteOtherClient
// ran. Only the registry key goes; the folders and config.ini stay on disk.
HRESULT RemoveOtherClient() {
    const LONG rc = RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(rc);
}

}  // namespace host_standins
