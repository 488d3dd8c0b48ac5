#pragma once
// The playlist window's events, _IPLayListHostEvents: the context menu the host is to show,
// and a record added to or removed from the list shown, told to the host's script.
//
// Sinks are walked by index: each one is taken with a reference under the window's lock and
// called after the lock is left, so a sink may connect, disconnect or let go of the window
// while it is called. A failing sink does not stop the walk; the last sink's result is the
// fire's result (S_OK with no sink). A sink that lets go of the window leaves its memory in
// place until the fire (and every handler below it) has returned; the caller then asks its
// AliveGuard before touching the window again.
#include <windows.h>
#include <oaidl.h>

#include "platform/ComPtr.h"
#include "platform/ConnectionPoint.h"
#include "platform/WindowImpl.h"
#include "tamrel.h"

enum PlayListHostEventId : DISPID {
    kDispidOnPlayListContextMenu = 1,
    kDispidOnAddRecord = 2,
    kDispidOnRemoveRecord = 3,
};

template <class T>
class CProxy_IPLayListHostEvents : public IConnectionPointImpl<T, &DIID__IPLayListHostEvents> {
public:
    // The menu at a screen point, one value per entry (PlayListMenus.h); all fourteen travel as
    // VT_I4 in the order the type library declares them.
    HRESULT Fire_OnContextMenu(long xPos, long yPos, long aPlay, long aDelete, long aFav, long aShare,
                               long aDownload, long aDetail, long aCopyLink, long aCopyShowPageLink, long aWatched,
                               long aRefresh, long aUpload, long aResume) noexcept {
        const long values[] = {xPos,   yPos,     aPlay,     aDelete,           aFav,     aShare,   aDownload,
                               aDetail, aCopyLink, aCopyShowPageLink, aWatched, aRefresh, aUpload, aResume};
        VARIANT args[kMaxArgs];
        for (UINT i = 0; i < ARRAYSIZE(values); ++i) SetLong(&args[i], values[i]);
        return FireInOrder(kDispidOnPlayListContextMenu, args, ARRAYSIZE(values));
    }
    // node travels with a reference of the argument's own for the length of the fire.
    HRESULT Fire_OnAddRecord(long listType, IDispatch* node) noexcept {
        VARIANT args[2];
        SetLong(&args[0], listType);
        VariantInit(&args[1]);
        args[1].vt = VT_DISPATCH;
        args[1].pdispVal = node;
        if (node) node->AddRef();
        const HRESULT hr = FireInOrder(kDispidOnAddRecord, args, 2);
        VariantClear(&args[1]);
        return hr;
    }
    HRESULT Fire_OnRemoveRecord(long listType, long channelId) noexcept {
        VARIANT args[2];
        SetLong(&args[0], listType);
        SetLong(&args[1], channelId);
        return FireInOrder(kDispidOnRemoveRecord, args, 2);
    }

private:
    // args in call order; DISPPARAMS get them last first.
    static constexpr UINT kMaxArgs = 14;  // the most any event carries

    HRESULT FireInOrder(DISPID dispid, const VARIANT* args, UINT count) noexcept {
        if (count > kMaxArgs) return E_INVALIDARG;
        VARIANT reversed[kMaxArgs];
        for (UINT i = 0; i < count; ++i) reversed[i] = args[count - 1 - i];
        platform::HandlerScope running;
        HRESULT last = S_OK;
        for (size_t index = 0;; ++index) {
            CComPtr<IUnknown> sink = this->SinkAt(index);
            if (!sink) break;
            CComPtr<IDispatch> disp;
            if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))) || !disp) continue;
            DISPPARAMS params = {reversed, nullptr, count, 0};
            VARIANT result;
            VariantInit(&result);
            last = disp->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr,
                                nullptr);
            VariantClear(&result);
            if (FAILED(last)) platform::TraceFailure(__FILE__, __LINE__, "playlist event sink Invoke", last);
        }
        return last;
    }
    static void SetLong(VARIANT* v, long value) noexcept {
        VariantInit(v);
        v->vt = VT_I4;
        v->lVal = value;
    }
};
