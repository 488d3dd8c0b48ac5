/*
 * Acts as the host's player frame: a script call on the frame yields a request object, which later
 * hands a play option or an error code to a download manager. A request holds an extra reference
 * on itself while it waits, either in Pending() under its timer id or in Held() until
 * PlayerDeliverHeld arms it. The timer callback then looks the channel up in the catalogue and
 * calls the manager. Switches, the borrowed manager and the call log share one PlayerState. No
 * lock guards these statics, so calls belong on one thread.
 */
#include "standins/host/PlayerFrameStandin.h"

#include <map>
#include <string>
#include <vector>

#include "host/ContractId.h"
#include "host/IKyFrame.h"
#include "host/IKyPlayOption.h"
#include "host/IVideoInfo.h"
#include "standins/common/RefCounted.h"
#include "standins/host/ChannelCatalogue.h"
#include "standins/host/NoTypeInfoDispatch.h"
#include "standins/host/StandinAnswer.h"
#include "standins/ubex/Ubex.h"

namespace host_standins {
namespace {

constexpr long kErrForbidden = 0x10003;
constexpr long kErrNeedVip = 0x10004;
// GetIDsOfNames hands these numbers out and Invoke takes them back, so the two methods must agree
// on them.
constexpr DISPID kDispidCreateComponent = 1;
constexpr DISPID kDispidCreatePlayer = 2;

struct PlayerState {
    IDownloadMgr* mgr = nullptr;       // borrowed; set by the test or the demo
    bool vip = false;
    bool requestFails = false;
    bool holdAnswers = false;
    PlayerRequestLog log;
};
// Built on first use and later reset by assignment in place, so a reference from PlayerLog() stays
// valid across PlayerReset.
PlayerState& State() {
    static PlayerState state;
    return state;
}

// A script object with its own reference count and no type information.
template <class I>
class ScriptBase : public NoTypeInfoDispatch<RefCounted<I>> {
public:
    // The this-> is needed because the base depends on I; without it the compiler would not look
    // for DoAddRef there.
    ULONG STDMETHODCALLTYPE AddRef() override { return this->DoAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return this->DoRelease(); }
};

// The explicit length keeps embedded null characters, and an empty string still gives a real,
// empty BSTR. The receiver frees it.
BSTR Alloc(const std::wstring& s) { return SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }

// Describes one catalogue channel to the download manager. It keeps its own CatalogueChannel,
// because the one in VideoInfo::Answer is a local that ends with that call.
class PlayOption : public ScriptBase<IKyPlayOption> {
public:
    explicit PlayOption(const CatalogueChannel& c) : m_channel(c) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, __uuidof(IKyPlayOption))) {
            *out = static_cast<IKyPlayOption*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE SetSelFt(long selFt) override { m_selFt = selFt; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDownloadUrl(BSTR* url) override { return Out(url, m_channel.address); }
    // Puts the channel into the text so a test can tell answers apart: channel 42 gives "p0-42".
    HRESULT STDMETHODCALLTYPE GetPlayParam0(BSTR* v) override { return Out(v, L"p0-" + std::to_wstring(m_channel.channelId)); }
    HRESULT STDMETHODCALLTYPE GetPlayParam1(VARIANT* v) override {
        if (!v) return E_POINTER;
        VariantInit(v);
        v->vt = VT_I4;
        v->lVal = m_channel.catalogId;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPlayParam2(long* v) override { if (!v) return E_POINTER; *v = 2; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetPlayParam3(BSTR* v) override { return Out(v, L"p3"); }
    HRESULT STDMETHODCALLTYPE GetClientParam(BSTR* v) override { return Out(v, L"standin"); }
    HRESULT STDMETHODCALLTYPE GetFtParam(long* v) override { if (!v) return E_POINTER; *v = m_channel.definition; return S_OK; }
    // Echoes the format asked about, whereas GetFtParam reports the channel's own definition.
    HRESULT STDMETHODCALLTYPE GetFtParamOf(long selFt, long* v) override { if (!v) return E_POINTER; *v = selFt; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDefinitionType(long* t) override { if (!t) return E_POINTER; *t = m_channel.definition; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetCollectionId(long* id) override { if (!id) return E_POINTER; *id = m_channel.collectionId; return S_OK; }
    // A null BSTR counts as an empty string in COM, so the caller gets success with no expiry
    // text.
    HRESULT STDMETHODCALLTYPE GetKeyExpireTime(BSTR* d) override { if (!d) return E_POINTER; *d = nullptr; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetServerTime(VARIANT* t) override {
        if (!t) return E_POINTER;
        VariantInit(t);
        t->vt = VT_DATE;
        // Zero is a valid OLE date, midnight on 30 December 1899, so the answer is the same on
        // every run.
        t->date = 0.0;
        return S_OK;
    }

private:
    // Shared by the text getters: checks the out pointer, then passes ownership of a fresh BSTR to
    // the caller.
    static HRESULT Out(BSTR* out, const std::wstring& s) {
        if (!out) return E_POINTER;
        *out = Alloc(s);
        return S_OK;
    }
    CatalogueChannel m_channel;  // what this answer describes
    long m_selFt = -1;           // the format chosen by the task
};

class VideoInfo;
// A timer callback receives just the timer id, so this map is how OnTimer gets back to the object.
std::map<UINT_PTR, VideoInfo*>& Pending() {  // armed answers; each holds one reference
    static std::map<UINT_PTR, VideoInfo*> pending;
    return pending;
}
std::vector<VideoInfo*>& Held() {  // answers held back by SetPlayerHoldAnswers; one reference each
    static std::vector<VideoInfo*> held;
    return held;
}

// One download-information request. m_timer and m_held tell where its answer waits: at most one of
// them is set, and both are clear when nothing is pending. While an answer waits, the list that
// names the object owns a reference, so the object survives even if the caller lets go of it.
class VideoInfo : public ScriptBase<IDispatch>, public IVideoInfo {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The class has two interface bases, so IUnknown is served from the IDispatch one each
        // time; COM identity requires the same IUnknown pointer on every query.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) *out = static_cast<IDispatch*>(this);
        else if (IsEqualIID(iid, __uuidof(IVideoInfo))) *out = static_cast<IVideoInfo*>(this);
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // One override serves both bases, so references taken through either interface land in the
    // same count.
    ULONG STDMETHODCALLTYPE AddRef() override { return ScriptBase<IDispatch>::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return ScriptBase<IDispatch>::Release(); }

    HRESULT STDMETHODCALLTYPE RequestDownloadInfo(long channelId, long, long, long, BSTR) override {
        if (State().requestFails) return E_FAIL;
        // Both fields are clear again after the answer, Stop or PlayerReset, and the object then
        // accepts a new request.
        if (m_timer || m_held) return E_UNEXPECTED;  // one request per object
        m_channelId = channelId;
        State().log.requests++;
        State().log.lastChannelId = channelId;
        // Taken before arming, since OnTimer, Cancel, ReleaseHeld and PlayerReset each give this
        // reference back when the wait ends.
        AddRef();  // the pending answer's reference
        if (State().holdAnswers) {
            m_held = true;
            Held().push_back(this);
            return S_OK;
        }
        Arm();
        // Without a timer no callback will come to drop the pending reference, so it is dropped
        // here and the caller sees the failure.
        return m_timer ? S_OK : (Release(), E_FAIL);
    }
    // The call is counted even when nothing is pending; Cancel then does nothing.
    HRESULT STDMETHODCALLTYPE Stop() override {
        State().log.stops++;
        Cancel();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetPlayInfoFlag(long flag) override {
        State().log.playInfoFlags++;
        State().log.lastPlayInfoFlag = flag;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetStartMode(long mode) override { State().log.lastStartMode = mode; return S_OK; }
    HRESULT STDMETHODCALLTYPE SetOpenEpg(VARIANT_BOOL open) override { State().log.lastOpenEpg = open; return S_OK; }
    HRESULT STDMETHODCALLTYPE SetVVId(BSTR) override { return S_OK; }

    // Clears the marks without touching the lists or the reference count. PlayerReset does those
    // parts itself, because it is walking the lists at that moment.
    void ForgetAnswer() { m_timer = 0; m_held = false; }
    // The caller must already hold the pending reference, as none is taken here. A zero m_timer
    // afterwards means arming failed, and the caller then has to drop that reference.
    void Arm() { m_timer = StandinPostAnswer(&OnTimer); if (m_timer) Pending()[m_timer] = this; }
    // The object must already be off Held(). Its reference moves on to Pending(), or is dropped
    // when arming fails, which may destroy the object; do not touch it afterwards.
    void ReleaseHeld() { m_held = false; Arm(); if (!m_timer) Release(); }

    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
        auto it = Pending().find(id);
        // An id that is no longer listed belongs to a cancelled or reset answer.
        if (it == Pending().end()) return;
        VideoInfo* self = it->second;
        // The entry and the mark go before Answer runs, because the manager may call back into
        // this object: Stop then finds nothing to cancel and drops no second reference, and a new
        // request is accepted.
        Pending().erase(it);
        self->m_timer = 0;
        self->Answer();
        self->Release();  // the pending answer's reference
    }

private:
    // Withdraws a waiting answer from whichever list holds it. Release comes last in each branch
    // because it may destroy the object.
    void Cancel() {
        if (m_timer) {
            StandinCancelAnswer(m_timer);
            // The id is still needed as the key here, so m_timer is zeroed only afterwards.
            Pending().erase(m_timer);
            m_timer = 0;
            Release();
        } else if (m_held) {
            auto& held = Held();
            for (auto it = held.begin(); it != held.end(); ++it)
                if (*it == this) { held.erase(it); break; }
            m_held = false;
            Release();
        }
    }

    // Picks the receiver and the outcome at delivery time, so a manager or VIP setting changed
    // after the request still counts. With no manager set and none found through the service
    // manager, nothing is called and no answer is logged.
    void Answer() {
        IDownloadMgr* mgr = State().mgr;
        IUnknown* found = nullptr;
        IDownloadMgr* looked = nullptr;
        if (!mgr) {
            IHostServiceManager* sm = nullptr;
            if (SUCCEEDED(UbexGetServiceManager(&sm)) && sm) {
                BSTR contract = SysAllocString(HOST_CONTRACT(L"chDownloadMgr;1"));
                if (SUCCEEDED(sm->GetService(contract, &found)) && found)
                    found->QueryInterface(IID_IDownloadMgr, reinterpret_cast<void**>(&looked));
                SysFreeString(contract);
                sm->Release();
            }
            mgr = looked;
        }
        if (mgr) {
            State().log.answers++;
            CatalogueChannel channel;
            VARIANT empty0, empty1;
            VariantInit(&empty0);
            VariantInit(&empty1);
            // The order decides which code wins: unlisted first, then the channel's own error,
            // then the VIP check. A VIP channel with error code 5 answers 5 to a user who is no
            // VIP.
            if (!CatalogueFind(m_channelId, &channel)) {
                mgr->KyPDownloadCallBack(m_channelId, kErrForbidden, nullptr, &empty0, &empty1);
            } else if (channel.errorCode) {
                mgr->KyPDownloadCallBack(m_channelId, channel.errorCode, nullptr, &empty0, &empty1);
            } else if (channel.needsVip && !State().vip) {
                mgr->KyPDownloadCallBack(m_channelId, kErrNeedVip, nullptr, &empty0, &empty1);
            } else {
                PlayOption* option = new PlayOption(channel);
                mgr->KyPDownloadCallBack(m_channelId, 0, static_cast<IKyPlayOption*>(option), &empty0, &empty1);
                // Drops the creation reference; a manager that wants to keep the option must have
                // taken its own during the callback.
                option->Release();
            }
        }
        // Released only after the callback, since mgr may be this very pointer. The manager from
        // State() is borrowed and is not released.
        if (looked) looked->Release();
        if (found) found->Release();
    }

    UINT_PTR m_timer = 0;   // armed answer (StandinPostAnswer), 0 none
    bool m_held = false;    // the answer waits in Held()
    long m_channelId = 0;   // the channel asked for
};

// Writes hand-over calls to the shared log as text. It has no state of its own, so separate
// targets add to the same ordered list.
class HandOverTarget : public ScriptBase<IFrameHandOver> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
            !IsEqualIID(iid, __uuidof(IFrameHandOver))) {
            return E_NOINTERFACE;
        }
        *out = static_cast<IFrameHandOver*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE HandOver(long catalogId, long channelId, BSTR name, VARIANT_BOOL series, long source,
                                       long startMode, BSTR userName, long, long, long, long, long, long,
                                       long) override {
        // Building the text can throw, and a C++ exception must not cross a COM call, so it
        // becomes an HRESULT.
        try {
            // Catalogue 3, channel 42, name News, a series, source 0, start mode 2 and user Ann
            // give "HandOver 3 42 News 1 0 2 Ann". A null name or user leaves its place empty but
            // keeps the spaces.
            State().log.handOvers.push_back(L"HandOver " + std::to_wstring(catalogId) + L" " +
                                            std::to_wstring(channelId) + L" " + (name ? name : L"") + L" " +
                                            (series == VARIANT_TRUE ? L"1" : L"0") + L" " + std::to_wstring(source) +
                                            L" " + std::to_wstring(startMode) + L" " + (userName ? userName : L""));
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EndHandOver(long, long) override {
        try {
            State().log.handOvers.push_back(L"EndHandOver");
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
};

// The scriptable frame object. Script reaches its two methods by name through GetIDsOfNames and
// Invoke, while GetHandOverTarget is called directly on IKyFrame.
class PlayerFrame : public ScriptBase<IKyFrame> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IKyFrame))) {
            return E_NOINTERFACE;
        }
        *out = static_cast<IKyFrame*>(this);
        AddRef();
        return S_OK;
    }
    // Each call makes a new target, and its creation reference passes to the caller.
    HRESULT STDMETHODCALLTYPE GetHandOverTarget(IUnknown** target) override {
        if (!target) return E_POINTER;
        *target = static_cast<IFrameHandOver*>(new HandOverTarget());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        // One name per call: a lookup that also lists argument names is refused.
        if (count != 1 || !names || !ids) return E_INVALIDARG;
        // Names match without regard to case, as script languages such as VBScript expect.
        if (lstrcmpiW(names[0], L"CreatePlayer") == 0) {
            ids[0] = kDispidCreatePlayer;
            return S_OK;
        }
        if (lstrcmpiW(names[0], L"CreateComponent") != 0) return DISP_E_UNKNOWNNAME;
        ids[0] = kDispidCreateComponent;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                     UINT*) override {
        if (id == kDispidCreatePlayer) {
            // Arguments are ignored and the result is left untouched; the count is the whole
            // effect.
            State().log.createPlayerCalls++;
            return S_OK;
        }
        if (id != kDispidCreateComponent) return DISP_E_MEMBERNOTFOUND;
        if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        VARIANT kind;
        VariantInit(&kind);
        // Converts rather than checks the type, so a script may pass 0 as a number or as the text
        // "0". The converted value is a plain integer and needs no clearing.
        if (FAILED(VariantChangeType(&kind, &params->rgvarg[0], 0, VT_I4))) return DISP_E_TYPEMISMATCH;
        // With nowhere to put the object, none is made, so nothing leaks.
        if (!result) return S_OK;
        VariantInit(result);
        // Other kinds succeed with an empty result, so the caller must check the variant's type.
        if (kind.lVal != 0) return S_OK;  // only the VideoInfo component is made here
        result->vt = VT_DISPATCH;
        // The creation reference goes into the variant; the caller's VariantClear releases it.
        result->pdispVal = static_cast<IDispatch*>(new VideoInfo());
        return S_OK;
    }
};

}  // namespace

HRESULT RegisterPlayerFrame() {
    IHostServiceManager* sm = nullptr;
    HRESULT hr = UbexGetServiceManager(&sm);
    // A success code with a null manager is turned into E_FAIL, so the caller never takes it for a
    // registration.
    if (FAILED(hr) || !sm) return FAILED(hr) ? hr : E_FAIL;
    PlayerFrame* frame = new PlayerFrame();
    BSTR contract = SysAllocString(HOST_CONTRACT(L"KyFrame;1"));
    hr = sm->RegisterService(contract, frame);
    SysFreeString(contract);
    // Drops the creation reference on success and failure alike. From here the frame lives only
    // through references the service manager took.
    frame->Release();
    sm->Release();
    return hr;
}

// No reference is taken: the manager must outlive its use here, or be replaced with null first.
void SetPlayerDownloadMgr(IDownloadMgr* mgr) { State().mgr = mgr; }
void SetPlayerUserVip(bool vip) { State().vip = vip; }
// This switch and the hold switch are read when a request starts, so they do not alter answers
// already waiting.
void SetPlayerRequestFails(bool fails) { State().requestFails = fails; }
void SetPlayerHoldAnswers(bool hold) { State().holdAnswers = hold; }

// Arms the held answers; they arrive later through their timers, not during this call. Returns how
// many were taken off the list.
int PlayerDeliverHeld() {
    std::vector<VideoInfo*> held;
    // Swapping empties the shared list first, so each object is already off it when ReleaseHeld
    // runs.
    held.swap(Held());
    for (VideoInfo* v : held) v->ReleaseHeld();
    return static_cast<int>(held.size());
}

PlayerRequestLog& PlayerLog() { return State().log; }

// Brings everything back to the start between tests. Waiting answers are dropped without reaching
// a manager, and objects a caller still holds can make a new request.
void PlayerReset() {
    for (auto& pair : Pending()) {
        StandinCancelAnswer(pair.first);
        // Marks are cleared before Release, which may destroy the object.
        pair.second->ForgetAnswer();
        pair.second->Release();
    }
    Pending().clear();
    for (VideoInfo* v : Held()) {
        v->ForgetAnswer();
        v->Release();
    }
    Held().clear();
    State() = PlayerState();
}

}  // namespace host_standins
