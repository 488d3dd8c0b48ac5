#pragma once
// A whole side panel's worth of host data for the tests and the demo, put into the
// registered channel manager factory's stand-ins: programmes whose episodes come in a
// catalogue of catalogues, series and films, watch records and favourites dated over several
// weeks (with their local watch records), recommended programmes, live TV folders whose
// channels carry a day of programme guide, local download folders of both clients made of
// real files in a folder the caller gives (one listed file missing on disk), and a cloud tree
// with a task in every upload state.
#include <windows.h>
#include <string>
#include <vector>

namespace host_standins {

struct PlayListCatalogueOptions {
    std::wstring folder;      // where the local files are made; empty: no local files
    LONGLONG now = 0;         // seconds since 1970 (UTC) the record dates count back from; 0: the clock
};

// What was put in, for the checks.
struct PlayListCatalogue {
    long longSeries = 0;                  // a programme of 60 episodes in two catalogues (sub-list 0)
    long shortSeries = 0;                 // a programme of 8 episodes
    long film = 0;                        // a single programme
    std::vector<long> watched;            // watch record ids, newest first
    std::vector<long> favorites;          // favourite programme ids
    std::vector<long> recommended;
    std::vector<long> tvChannels;         // live TV channel ids, folder by folder
    std::wstring ownFolder;               // this client's download folder
    std::wstring otherFolder;             // the other client's download folder
    std::vector<std::wstring> localFiles; // every file listed, the missing one included
    std::wstring missingFile;             // listed but not on disk
    std::vector<long> cloudStatuses;      // of the cloud tasks, in listing order
};

// Needs RegisterChannelManagerFactory first; E_FAIL without it, or when a file cannot be made.
HRESULT InstallPlayListCatalogue(const PlayListCatalogueOptions& options, PlayListCatalogue* out);

// The other download client as its installer leaves it: the uninstall key's "InstallLocation"
// under HKEY_LOCAL_MACHINE and "Profiles\config.ini" in that folder naming its download
// folder ([TaskDefaultSettings] DefaultPath). RemoveOtherClient takes the key away again.
HRESULT WriteOtherClient(const std::wstring& installFolder, const std::wstring& downloadFolder);
HRESULT RemoveOtherClient();

}  // namespace host_standins
