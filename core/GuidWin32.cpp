/*
 * Takes new GUIDs from COM's generator.
 */
#include "core/GuidWin32.h"

#include "core/Failure.h"

#include <objbase.h>
#include <windows.h>

namespace tessary {

TGuid CreateGuid() {
    GUID guid;
    HRESULT hr = ::CoCreateGuid(&guid);
    if (FAILED(hr)) {
        // Does not return, so guid is never read unfilled.
        RaiseUnrecoverable(SystemFailure("CoCreateGuid failed"));
    }
    return FromWindowsGuid(guid);
}

} // namespace tessary
