#include "core/GuidWin32.h"

#include "core/Exceptions.h"

#include <objbase.h>
#include <windows.h>

namespace tessary {

TGuid CreateGuid() {
    GUID guid;
    HRESULT hr = ::CoCreateGuid(&guid);
    if (FAILED(hr)) {
        throw EOSError("CoCreateGuid failed");
    }
    return FromWindowsGuid(guid);
}

} // namespace tessary
