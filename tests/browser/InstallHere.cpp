// Runs a generated installer's install sequence natively: the same silent install as installer.exe /S, into the
// documents folder of this machine's user settings, with an Active Desktop that accepts the page and no registry.
// The live files are written as on Windows; the host is never run (its --check answers that no desktop was found).
#include "installer/ActiveDesktop.h"
#include "installer/LiveWallpaper.h"
#include "installer/SilentInstall.h"
#include "installer/Uninstall.h"

#include "core/SystemInfoUnit.h"

#include <iostream>
#include <memory>

using namespace tessary;

namespace {
class TAcceptingDesktop : public IActiveDesktopObject {
public:
    THResult SetWallpaper(const std::u16string&, std::uint32_t) override { return 0; }
    THResult ApplyChanges(std::uint32_t) override { return 0; }
    THResult GetWallpaper(std::u16string& path) override {
        path.clear();
        return 0;
    }
};

// No registry and no host here: the settings are kept for the run, and the host cannot play.
class TNoLiveHost : public ILiveSystem {
public:
    std::optional<std::string> ReadPage() override { return FPage; }
    std::vector<std::string> ReadHistory() override { return FHistory; }
    TStatus WritePages(const std::string& page, const std::vector<std::string>& history) override {
        FPage = page;
        FHistory = history;
        return {};
    }
    void RemoveLiveKey() override { FPage.reset(); }
    TStatus WriteRunValue(const std::string&) override { return {}; }
    void RemoveRunValue() override {}
    int RunAndWait(const std::string&, const std::string&) override { return LiveExitNoDesktop; }
    bool Start(const std::string&) override { return false; }
    void SetDesktopColour(std::uint32_t) override {}
    std::uint32_t CurrentDesktopColour() override { return 0; }
    std::optional<std::uint32_t> ReadKeptColour() override { return std::nullopt; }
    void WriteKeptColour(std::uint32_t) override {}

private:
    std::optional<std::string> FPage;
    std::vector<std::string> FHistory;
};

// No list of installed programs here: the registration is accepted and forgotten.
class TNoRegistry : public IUninstallSystem {
public:
    TStatus WriteRegistration(const std::string&, const std::vector<TRegistryValue>&) override { return {}; }
    bool RemoveRegistration(const std::string&) override { return true; }
    void RemoveAfterExit(const std::string&, const std::vector<std::string>&) override {}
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
    TNoRegistry registry;
    TNoLiveHost live;
    return RunSilentInstall(argv[1], argv[2], systemInfo, TSetupMachine{desktop, registry, &live});
}
