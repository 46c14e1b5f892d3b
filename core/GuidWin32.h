// Our GUID value and the Windows structure, for the COM calls: the same four fields in the same order.
#pragma once

#include "core/Guid.h"

#include <guiddef.h>

#include <bit>

namespace tessary {

static_assert(sizeof(GUID) == sizeof(TGuid));

inline GUID ToWindowsGuid(const TGuid& guid) {
    return std::bit_cast<GUID>(guid);
}

inline TGuid FromWindowsGuid(const GUID& guid) {
    return std::bit_cast<TGuid>(guid);
}

} // namespace tessary
