// Any bytes as a package: Decompile, then every entry with inflation forced and not.
#include "core/DecompileUnit.h"
#include "core/Exceptions.h"

#include <cstddef>
#include <cstdint>

using namespace tessary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream source(std::vector<std::uint8_t>(data, data + size));
    TDecompileStream package;
    try {
        package.Decompile(source);
    } catch (const Exception&) {
        return 0;
    }
    for (std::int32_t i = -1; i <= package.Count(); ++i) {
        for (bool force : {false, true}) {
            try {
                auto entry = package.GetStream(i, force);
                if (i >= 0 && i < package.Count() && entry->Size() != package.Size(i))
                    __builtin_trap(); // an entry handed out must have its claimed size
            } catch (const Exception&) {
            }
        }
    }
    return 0;
}
