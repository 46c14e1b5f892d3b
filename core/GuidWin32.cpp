#include "core/Guid.h"

#include "core/Exceptions.h"

#include <objbase.h>
#include <windows.h>

#include <cstring>

namespace tessary {

TGuid CreateGuid() {
    GUID guid;
    HRESULT hr = ::CoCreateGuid(&guid);
    if (FAILED(hr))
        throw EOSError("CoCreateGuid failed");
    TGuid g;
    g.Data1 = guid.Data1;
    g.Data2 = guid.Data2;
    g.Data3 = guid.Data3;
    std::memcpy(g.Data4, guid.Data4, sizeof g.Data4);
    return g;
}

} // namespace tessary
