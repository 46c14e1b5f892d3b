// The parts of the folder lookup that are the same everywhere; the rest is in SystemInfoUnitWin32/Posix.cpp.
#include "core/SystemInfoUnit.h"

#include "core/SysUtils.h"

namespace tessary {

namespace detail {
// One listing step of the platform: calls visit(name, isFolder) for each entry of folder, "." and ".." included.
void ListFolder(const std::string& folder, const std::function<void(const std::string&, bool)>& visit);
} // namespace detail

void TSystemInfo::FindAll(const std::string& folder, TStringList& list) {
    if (ProcessMessages) {
        ProcessMessages();
    }
    detail::ListFolder(folder, [&](const std::string& name, bool isFolder) {
        if (name == "." || name == "..") {
            return;
        }
        std::string path = folder + PathDelim + name;
        if (isFolder) {
            FindAll(path, list);
        } else {
            list.Add(UpperCase(path));
        }
    });
}

} // namespace tessary
