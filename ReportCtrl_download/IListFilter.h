#pragma once
// What an enhanced list (CEnHancedList2) tells its owner. Plain virtual operations without
// IUnknown: the owner keeps the list and is called synchronously from its message handlers.
// A listener that goes away before the list removes itself first (RemoveListener).
#include <windows.h>

struct IListFilter {
    // A row's text, or the text typed in the owner's box, became current.
    virtual void OnFilterText(const wchar_t* text) = 0;
    // The list lost the keyboard focus or was dismissed (Escape; shown as a drop-down, also a
    // click outside it or the mouse taken elsewhere): it is to close without a choice.
    virtual void OnFilterKillFocus() = 0;
    // Not called by the list.
    virtual void OnFilterNotify(WPARAM wParam, LPARAM lParam) = 0;
    // A row was clicked, or chosen with Enter.
    virtual void OnFilterItem(int row) = 0;

protected:
    ~IListFilter() = default;
};
