#pragma once
// The host's folder and file picker ("filepicker;1"); the host also keeps one under the plain
// service name "OpenFolderDialog", whose path is the folder chosen last.
#include <windows.h>
#include <oaidl.h>

#include "host/ContractId.h"
#include "host/HostSlots.h"

#define IFILEPICKER_SLOTS(X)                                                         \
    X(7, Prepare, (IDispatch* parent, BSTR title, long mode)) /* mode 2: a folder */ \
    HOST_RESERVED_SLOTS(X, 8, 7)                                                     \
    X(15, GetPath, (BSTR* path)) /* what was chosen, empty before */                 \
    HOST_RESERVED_SLOT(X, 16)                                                        \
    X(17, Show, (long* result)) /* modal; 0 when something was chosen */

struct IFilePicker : public IDispatch {
    HOST_SLOTS(IFILEPICKER_SLOTS, 7)
};
__CRT_UUID_DECL(IFilePicker, 0xB641A9AD, 0xD570, 0x4D01, 0x96, 0x4E, 0x8F, 0x9E, 0x2E, 0xB4, 0x72, 0x8D)

constexpr wchar_t kFilePickerContract[] = HOST_CONTRACT(L"filepicker;1");
constexpr wchar_t kOpenFolderDialogName[] = L"OpenFolderDialog";
constexpr long kFilePickerFolder = 2;
