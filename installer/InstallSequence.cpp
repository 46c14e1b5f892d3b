#include "installer/InstallSequence.h"

#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/ProjectUnit.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "installer/AnsiText.h"
#include "installer/WallpaperPage.h"

namespace tessary {

namespace {
void SaveEntry(TDecompileStream& package, std::int32_t index, const std::string& path) {
    auto entry = package.GetStream(index, true);
    WriteWholeFile(path, entry->Bytes().data(), entry->Bytes().size());
}

void EnsureFolder(const std::string& path) {
    // A folder that cannot be made shows up as the creation error of the first file written into it.
    if (!DirectoryExists(path))
        CreateDir(path);
}
} // namespace

std::string InvalidTitleMessage(const std::string& title) {
    return "The wallpaper title \"" + title + "\" cannot be used as a folder name.\r\n" + InvalidFileNameMessage;
}

TInstallResult RunInstallSequence(const TProject& project, TDecompileStream& package,
                                  const std::string& documentsFolder, IInstallServices& services) {
    const std::string& title = project.FileTitle;
    // The title names a folder and a file: anything that could lead out of the base folder is refused up front.
    if (!IsPlainFileName(title))
        throw Exception(InvalidTitleMessage(title));
    const bool video = IsFlashVideo(project.FlashFiles.Empty() ? std::string() : project.FlashFiles[0]);

    TInstallResult result;
    const std::string base = documentsFolder + WallpaperBaseFolder;
    EnsureFolder(base);
    result.Folder = base + PathDelim + title;
    EnsureFolder(result.Folder);
    services.SetProgress(10);
    services.Pause(300);

    result.PagePath = result.Folder + PathDelim + title + ".htm";
    {
        const TStringList page = BuildWallpaperPage(project, video);
        WriteWholeFile(result.PagePath, page.Text());
    }
    const std::u16string widePagePath = AnsiToUtf16(result.PagePath);
    services.SetProgress(20);
    services.Pause(1000);

    const std::string folder = result.Folder + PathDelim;
    if (video) {
        SaveEntry(package, 4, folder + "swfobject.js");
        SaveEntry(package, 3, folder + "FLVPlayer.swf");
        services.SetProgress(50);
        services.Pause(1000);
        SaveEntry(package, 2, folder + "Wallpaper.flv");
    } else {
        SaveEntry(package, 2, folder + "Wallpaper.swf");
    }
    services.SetProgress(80);
    services.Pause(1000);

    // The object lives to the end of the install, as its interfaces are released then.
    IActiveDesktopFactory& shell = services.ActiveDesktop();
    TActiveDesktopCreation created = shell.Create();
    {
        if (Failed(created.CreateResult))
            throw EOSError(shell.ErrorText(created.CreateResult) + ", ClassID: " + CLSID_ActiveDesktopText);
        if (!created.Object)
            throw EOSError("Interface not supported");
        // Both calls are made as always; the first failure is the one the user hears about.
        const THResult setResult = created.Object->SetWallpaper(widePagePath, 0);
        const THResult applyResult = created.Object->ApplyChanges(AD_APPLY_ALL | AD_APPLY_FORCE);
        const THResult failure = Failed(setResult) ? setResult : applyResult;
        result.WallpaperSet = !Failed(failure);
        if (!result.WallpaperSet)
            services.Warning("The wallpaper has been installed, but it could not be set as your desktop "
                             "wallpaper:\r\n" +
                             shell.ErrorText(failure) +
                             "\r\n\r\nYou may choose it in Desktop Settings of your Windows system.");
    }
    services.SetProgress(100);
    services.Pause(50);
    return result;
}

} // namespace tessary
