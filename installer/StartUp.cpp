#include "installer/StartUp.h"

#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/InstallerPackage.h"
#include "core/PackageEnd.h"
#include "core/ProjectUnit.h"
#include "core/Streams.h"
#include "core/SysUtils.h"

namespace tessary {

void LoadInstallerPackage(const std::string& exePath, const std::string& tempFolder, TDecompileStream& package,
                          TProject& project) {
    {
        // Others may go on reading the file meanwhile; the package keeps a handle of its own to read entries later.
        TFileStream self(exePath, TFileStream::Mode::OpenReadShared);
        package.Decompile(self, FindPackageExtent(self).End); // a signed installer has its certificates behind
    }
    const std::string projectPath = NewTemporaryPath(tempFolder);
    TDeleteFileOnExit projectFile(projectPath);
    ExtractInstallerEntry(package, TInstallerEntry::Project, projectPath);
    project.LoadFromFile(projectPath);
}

void LoadOwnPackage(const std::string& exePath, const std::string& tempFolder, TDecompileStream& package,
                    TProject& project) {
    try {
        LoadInstallerPackage(exePath, tempFolder, package, project);
    } catch (const EFCreateError&) {
        throw;
    } catch (const std::exception& error) {
        throw Exception(DamagedInstallerMessage(error.what()));
    }
}

std::string DamagedInstallerMessage(const std::string& reason) {
    return "The installer file is damaged and cannot be used (" + reason +
           ").\r\n\r\nPlease obtain the installer again.";
}

std::string WizardCaption(const std::string& title) {
    return title + " Setup Wizard";
}

std::string WelcomeCaption(const std::string& title) {
    return "Welcome to " + title + " Setup Wizard";
}

std::string CompleteCaption(const std::string& title) {
    return "Completing the " + title + " Setup Wizard";
}

} // namespace tessary
