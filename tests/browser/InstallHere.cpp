// Runs a generated installer's install sequence natively: the same silent install as installer.exe /S, into the
// documents folder of this machine's user settings, with an Active Desktop that accepts the page.
#include "installer/SilentInstall.h"

#include "core/SystemInfoUnit.h"

#include <iostream>
#include <memory>

using namespace tessary;

namespace {
class TAcceptingDesktop : public IActiveDesktopObject {
public:
    THResult SetWallpaper(const std::u16string&, std::uint32_t) override { return 0; }
    THResult ApplyChanges(std::uint32_t) override { return 0; }
};

class TAcceptingFactory : public IActiveDesktopFactory {
public:
    TActiveDesktopCreation Create() override {
        TActiveDesktopCreation creation;
        creation.Object = std::make_unique<TAcceptingDesktop>();
        return creation;
    }
    std::string ErrorText(THResult) override { return "unexpected"; }
};
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: tessary-install-here INSTALLER LOG\n";
        return 2;
    }
    TSystemInfo systemInfo;
    TAcceptingFactory desktop;
    return RunSilentInstall(argv[1], argv[2], systemInfo, desktop);
}
