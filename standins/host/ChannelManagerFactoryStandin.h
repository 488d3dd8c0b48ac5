#pragma once
// The host's channel-manager factory "ChannelManagerFactory;1": a channel manager whose
// local list counts the refreshes asked after downloads, and a play-link parse for which a
// link starting with "vyro://download/" is a download link and "vyro://play/" a play link;
// both go on with the channel id and parameters: "vyro://play/12?cat=34&title=Ep%201&vip=1
// &hj=1&kind=1&i=2&j=3" (a whole collection when hj=1, values percent-encoded UTF-8). Any
// other link does not parse.
#include <windows.h>

namespace host_standins {

HRESULT RegisterChannelManagerFactory();
// Refresh calls on the local list since registration.
int LocalListRefreshCount();

class CChannelManagerStandin;
class CRecordListStandin;
class CLocalManagerStandin;
class CRecordServiceStandin;
class CReminderStandin;
// The factory's channel manager (standins/host/ChannelManagerStandin.h: guides, searches and
// hot keys, the local list, the side panel's lists), made anew by each registration; null
// before the first.
CChannelManagerStandin* InstalledChannelManager();
// The factory's favourites store (slot 13) and recent records (slot 16), and the local
// manager registered with it as "KyChLocalManager;1", made anew by each registration.
CRecordListStandin* InstalledFavorites();
CRecordListStandin* InstalledRecentList();
CLocalManagerStandin* InstalledLocalManager();
// The reminder service (slot 31), and the record service (slot 51) with its cloud service
// (slot 50), made anew by each registration.
CReminderStandin* InstalledReminders();
CRecordServiceStandin* InstalledRecordService();

}  // namespace host_standins
