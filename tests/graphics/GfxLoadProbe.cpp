// Child process for the drawing library's lifetime: it must start without the library,
// load it on the first drawing call, and lose it when the module terminates, for good.
// Exit code: 0 as it should be; otherwise the first step that went wrong (kLoadedAtStart ...).
#include <windows.h>

#include "graphics/GfxLibrary.h"
#include "module/Module.h"

namespace {

enum ProbeResult {
    kAsExpected = 0,
    kLoadedAtStart = 1,       // something before main (a static initialiser) loaded it
    kNotLoadedOnUse = 2,      // the first drawing call did not load it
    kNotFreedByTerm = 3,      // still loaded after the module's termination
    kLoadedAgainAfterTerm = 4,
    kModuleInitFailed = 5,
};

bool LibraryLoaded() { return GetModuleHandleW(kGfxLibraryName) != nullptr; }

int Run() {
    if (LibraryLoaded()) return kLoadedAtStart;
    if (FAILED(_Module.Init(nullptr, GetModuleHandleW(nullptr)))) return kModuleInitFailed;
    if (!GetGfxLibrary() || !LibraryLoaded()) return kNotLoadedOnUse;
    _Module.Term();
    if (LibraryLoaded()) return kNotFreedByTerm;
    if (GetGfxLibrary() || LibraryLoaded()) return kLoadedAgainAfterTerm;
    return kAsExpected;
}

}  // namespace

int main() { return Run(); }
