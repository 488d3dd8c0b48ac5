#pragma once
// Playing a task through the host's player: a finished task's file from disk, a downloading
// task online. A finished task whose file is gone is offered for downloading again.
#include <windows.h>

#include "host/IKyP.h"
#include "tamrel.h"

// IDownloadMgr::PlayTask: S_OK when it played, asked or had nothing to do, S_FALSE when it
// could not play. mgr asks the re-download question.
HRESULT PlayDownloadTask(IDispatch* task, long source, IDownloadMgr* mgr) noexcept;
// Describes task to the player as a programme to play online and plays it; S_FALSE without
// a player.
HRESULT PlayTaskOnline(IKyPPlayingInfo* info, ITask* task, long source) noexcept;
// The host's player, after the player frame was asked to create it; the service's failure
// when there is none (and *player null).
HRESULT GetCreatedPlayer(IKyP** player) noexcept;
// Tells the host's channel manager that the files on disk changed, so its local list reads
// them again.
void NotifyLocalFilesChanged() noexcept;
