#include "installer/StartUp.h"

#include "core/DecompileUnit.h"
#include "core/FileSystem.h"
#include "core/InstallerPackage.h"
#include "core/MovieKind.h"
#include "core/PackageEnd.h"
#include "core/ProjectUnit.h"
#include "core/Streams.h"
#include "core/SysUtils.h"

namespace tessary {

TStatus LoadInstallerPackage(const std::string& exePath, const std::string& tempFolder, TDecompileStream& package,
                             TProject& project, const TEntryProgress& progress) {
    {
        // Others may go on reading the file meanwhile; the package keeps a handle of its own to read entries later.
        TFileStream self(exePath, TFileStream::Mode::OpenReadShared);
        TESSARY_TRY(self.Status());
        // A signed installer has its certificates behind.
        TESSARY_TRY(package.Decompile(self, FindPackageExtent(self).End));
    }
    const std::string projectPath = NewTemporaryPath(tempFolder);
    TDeleteFileOnExit projectFile(projectPath);
    TESSARY_TRY(ExtractInstallerEntry(package, TInstallerEntry::Project, projectPath));
    TESSARY_TRY(project.LoadFromFile(projectPath));
    return VerifyInstaller(package, MovieKindOf(project), progress);
}

TStatus LoadOwnPackage(const std::string& exePath, const std::string& tempFolder, TDecompileStream& package,
                       TProject& project, const TEntryProgress& progress) {
    const TStatus loaded = LoadInstallerPackage(exePath, tempFolder, package, project, progress);
    // A file that cannot be created is no damage of the installer: it is told as it is.
    if (loaded || loaded.Kind() == TFailureKind::Create) {
        return loaded;
    }
    return GeneralFailure(DamagedInstallerMessage(loaded.Message()));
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
