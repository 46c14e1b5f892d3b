/*
 * Removes an installed wallpaper by the record kept beside the uninstaller, and builds that
 * record's text and the values for the list of installed programs. The record is written and
 * parsed here, and the parser checks what it reads before any path is built from it. An uninstall
 * runs in a fixed order: restore the desktop, delete the files, then the record, then the
 * registration, then the live player, and leave the running program and its folders for after its
 * exit. The first failure stops it, except that a wallpaper which cannot be put back is only a
 * warning. RunUninstall turns the outcome into the log and the exit code.
 */
#include "installer/Uninstall.h"

#include "core/FileSystem.h"
#include "core/IniFile.h"
#include "core/InstallerPackage.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "installer/ActiveDesktop.h"
#include "installer/LiveWallpaper.h"

namespace tessary {

namespace {
// The wallpaper paths are UTF-16 and the record is 8-bit text: each code unit as four hex digits, losslessly.
std::string HexUnits(const std::u16string& text) {
    std::string hex;
    for (char16_t c : text) {
        // Always four digits, so that UnitsFromHex can cut the text at fixed places: "C:" becomes
        // 0043003A.
        hex += IntToHex(c, 4);
    }
    return hex;
}

TFailure DamagedRecord() {
    return GeneralFailure("Damaged uninstall record");
}

// The reverse of HexUnits. Empty text gives an empty path, while a length that is no multiple of
// four or a character that is no hex digit makes the whole record damaged.
TResult<std::u16string> UnitsFromHex(const std::string& hex) {
    if (hex.size() % 4 != 0) {
        return DamagedRecord();
    }
    std::u16string text;
    for (std::size_t i = 0; i < hex.size(); i += 4) {
        unsigned value = 0;
        for (std::size_t j = i; j < i + 4; ++j) {
            const char c = hex[j];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
            if (digit < 0) {
                return DamagedRecord();
            }
            // The highest digit comes first: 003A gives 0, 0, 3 and then 3 * 16 + 10 = 58, the
            // colon.
            value = value * 16 + static_cast<unsigned>(digit);
        }
        text += static_cast<char16_t>(value);
    }
    return text;
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// The folder of a path, without its trailing delimiter.
std::string ParentFolder(const std::string& path) {
    // Works for a file and for a folder without trailing delimiter: "C:\W\Sea\a.exe" gives
    // "C:\W\Sea", and that gives "C:\W". The uninstall uses both steps.
    std::string folder = ExtractFilePath(path);
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) {
        folder.pop_back();
    }
    return folder;
}
} // namespace

std::string UninstallKey(const std::string& title) {
    return "Tessary-" + title;
}

std::string UninstallRecordText(const TUninstallRecord& record) {
    TIniWriter ini;
    ini.Section("Uninstall");
    ini.Write("Key", record.Key);
    ini.Write("Title", record.Title);
    ini.Write("Page", HexUnits(record.Page));
    // Tells an earlier wallpaper that was empty from one that is not known; the hex text is empty
    // for both.
    ini.WriteBool("PreviousWallpaperKnown", record.PreviousWallpaper.has_value());
    ini.Write("PreviousWallpaper", HexUnits(record.PreviousWallpaper.value_or(u"")));
    ini.Section("Files");
    ini.WriteInteger("Count", static_cast<std::int32_t>(record.Files.size()));
    for (std::size_t i = 0; i < record.Files.size(); ++i) {
        ini.Write("File" + std::to_string(i), record.Files[i]);
    }
    // Without live files the section is left out, and the parser's default count of 0 reads that
    // as none.
    if (!record.LiveFiles.empty()) {
        ini.Section("Live");
        ini.WriteInteger("Count", static_cast<std::int32_t>(record.LiveFiles.size()));
        for (std::size_t i = 0; i < record.LiveFiles.size(); ++i) {
            ini.Write("File" + std::to_string(i), record.LiveFiles[i]);
        }
    }
    return ini.Text();
}

// Bad titles and bad hex text refuse the record; a bad file name is merely left out of its list.
TResult<TUninstallRecord> ParseUninstallRecord(const std::string& text) {
    const TIniReader ini(text);
    TUninstallRecord record;
    record.Title = ini.ReadString("Uninstall", "Title", "");
    // The title becomes part of the registration key and of the page's path, so it must not lead
    // into another folder.
    if (!IsPlainFileName(record.Title)) {
        return DamagedRecord();
    }
    // The key is always the title's own, whatever the file says: another key would take another program's entry away.
    record.Key = UninstallKey(record.Title);
    TResult<std::u16string> page = UnitsFromHex(ini.ReadString("Uninstall", "Page", ""));
    TESSARY_TRY(page);
    record.Page = std::move(page).Value();
    // Without the flag PreviousWallpaper stays unset, and the uninstall then leaves the desktop
    // alone.
    if (ini.ReadBool("Uninstall", "PreviousWallpaperKnown", false)) {
        TResult<std::u16string> previous = UnitsFromHex(ini.ReadString("Uninstall", "PreviousWallpaper", ""));
        TESSARY_TRY(previous);
        record.PreviousWallpaper = std::move(previous).Value();
    }
    const std::int32_t count = ini.ReadInteger("Files", "Count", 0);
    // The limit keeps a wild count from running the loop for very long; a negative count runs it
    // not at all.
    for (std::int32_t i = 0; i < count && i < 1000; ++i) {
        // Only bare names: whatever the record says, nothing outside the wallpaper folder is touched.
        const std::string name = ini.ReadString("Files", "File" + std::to_string(i), "");
        if (IsPlainFileName(name)) {
            record.Files.push_back(name);
        }
    }
    const std::int32_t liveCount = ini.ReadInteger("Live", "Count", 0);
    for (std::int32_t i = 0; i < liveCount && i < 1000; ++i) {
        // Only the player's own files, as a package may carry them: nothing else in the base folder is touched.
        const std::string path = ini.ReadString("Live", "File" + std::to_string(i), "");
        if (IsLiveFilePath(path)) {
            record.LiveFiles.push_back(path);
        }
    }
    return record;
}

// A file that cannot be read keeps the reader's own failure; only its contents can be called
// damaged.
TResult<TUninstallRecord> ReadUninstallRecord(const std::string& path) {
    const TResult<std::vector<std::uint8_t>> text = ReadWholeFile(path);
    TESSARY_TRY(text);
    return ParseUninstallRecord(std::string(text.Value().begin(), text.Value().end()));
}

std::vector<TRegistryValue> UninstallRegistration(const std::string& title, const std::string& folder,
                                                  std::uint64_t sizeInBytes) {
    const std::string program = folder + PathDelim + UninstallerFileName;
    const std::string command = Quoted(program) + " " + UninstallSwitch;
    // Rounded up to whole kilobytes: 1024 bytes give 1 and 1025 give 2. The sum is made in 64 bits
    // before it is narrowed.
    const auto kilobytes = static_cast<std::uint32_t>((sizeInBytes + 1023) / 1024);
    const auto text = [](const char* name, const std::string& value) {
        return TRegistryValue{.Name = name, .Text = value, .Number = 0, .IsNumber = false};
    };
    const auto number = [](const char* name, std::uint32_t value) {
        return TRegistryValue{.Name = name, .Text = "", .Number = value, .IsNumber = true};
    };
    // The quiet command is the normal one with /S added, so both start the same program from the
    // wallpaper's folder.
    return {text("DisplayName", title),
            text("DisplayIcon", program + ",0"),
            text("InstallLocation", folder),
            number("EstimatedSize", kilobytes),
            number("NoModify", 1),
            number("NoRepair", 1),
            text("UninstallString", command),
            text("QuietUninstallString", command + " /S")};
}

bool IsUninstaller(const std::string& exePath) {
    // The name alone is not enough: the record must lie in the same folder, since without it there
    // is nothing to uninstall.
    return SameText(ExtractFileName(exePath), UninstallerFileName) &&
           FileExists(ParentFolder(exePath) + PathDelim + UninstallRecordFileName);
}

namespace {
// The uninstall up to its first failure, which stops it.
TStatus UninstallSteps(const std::string& exePath, const std::string& folder, const std::string& recordPath,
                       IUninstallUI* ui, const TSetupMachine& machine, TStringList& log, int& exitCode) {
    // A null ui means a silent run: nothing is asked and the uninstall goes ahead.
    IActiveDesktopFactory& activeDesktop = machine.ActiveDesktop;
    IUninstallSystem& system = machine.Registration;
    if (!FileExists(recordPath)) {
        return GeneralFailure("There is no wallpaper to uninstall in \"" + folder + "\".");
    }
    const TResult<TUninstallRecord> parsed = ReadUninstallRecord(recordPath);
    TESSARY_TRY(parsed);
    const TUninstallRecord& record = parsed.Value();
    log.Add("Wallpaper: " + record.Title);
    const std::string restoreNote =
        record.PreviousWallpaper ? "\r\n\r\nYour earlier desktop wallpaper will be put back." : "";
    // Asked before the first change, so a refusal leaves everything as it was.
    if (ui && !ui->Confirm("Do you want to remove the wallpaper \"" + record.Title + "\" from your computer?" +
                           restoreNote)) {
        return TFailure{TFailureKind::Cancelled, "Cancelled by the user"};
    }

    // The wallpaper first, while the page it may point at is still there.
    std::string warning;
    // A failure in this block is kept in warning and told at the end; the files are removed all
    // the same.
    if (record.PreviousWallpaper) {
        TActiveDesktopCreation desktop = activeDesktop.Create();
        if (!desktop.Object) {
            warning = Failed(desktop.CreateResult) ? activeDesktop.ErrorText(desktop.CreateResult)
                                                   : std::string("Interface not supported");
        } else {
            std::u16string current;
            // A wallpaper the user chose since the install is theirs: it stays.
            const THResult got = desktop.Object->GetWallpaper(current);
            // If the current wallpaper cannot be read, it is taken to be ours and the earlier one
            // is put back.
            if (Failed(got) || current == record.Page) {
                const THResult set = desktop.Object->SetWallpaper(*record.PreviousWallpaper, 0);
                const THResult apply = desktop.Object->ApplyChanges(AD_APPLY_ALL | AD_APPLY_FORCE);
                // The changes are applied even when setting failed, but the earlier error is the
                // one reported.
                const THResult failure = Failed(set) ? set : apply;
                if (Failed(failure)) {
                    warning = activeDesktop.ErrorText(failure);
                } else {
                    log.Add("Wallpaper restored");
                }
            }
        }
    }

    const std::string own = ExtractFileName(exePath);
    for (const auto& name : record.Files) {
        // Our own program file is still running and is left to RemoveAfterExit. The record stays
        // until the other files are gone, so that a failed uninstall can be started again.
        if (SameText(name, own) || SameText(name, UninstallRecordFileName)) {
            continue;
        }
        const std::string path = folder + PathDelim + name;
        // A file that is already gone counts as removed, which lets a second run get past what the
        // first one deleted.
        if (FileExists(path) && !RemoveFile(path)) {
            return SystemFailure("Cannot remove \"" + path + "\". " + LastSystemErrorMessage());
        }
    }
    // From here on a new run finds no record and ends with the message that there is nothing to
    // uninstall.
    if (!RemoveFile(recordPath)) {
        return SystemFailure("Cannot remove \"" + recordPath + "\". " + LastSystemErrorMessage());
    }
    if (!system.RemoveRegistration(record.Key)) {
        return SystemFailure("Cannot remove the entry \"" + record.Key + "\" from the list of installed programs.");
    }
    log.Add("Removed: " + folder);

    const std::string base = ParentFolder(folder);
    // Both are needed: a machine with live wallpaper support and a record that lists player files.
    if (ILiveSystem* live = machine.Live; live && !record.LiveFiles.empty()) {
        std::vector<std::string> lines;
        TESSARY_TRY(UninstallLiveWallpaper(record.LiveFiles, base + PathDelim,
                                           folder + PathDelim + record.Title + ".htm", *live, lines));
        for (const auto& line : lines) {
            log.Add(line);
        }
    }

    // The inner folder comes first, because the base can be removed as an empty folder only once
    // this one has gone. The base is added only if it bears the expected name, so a wallpaper
    // folder that was moved elsewhere does not put its new parent on the list.
    std::vector<std::string> folders{folder};
    if (SameText(ExtractFileName(base), WallpaperBaseFolder)) {
        folders.push_back(base);
    }
    system.RemoveAfterExit(exePath, folders);

    if (!warning.empty()) {
        log.Add("Warning: the earlier wallpaper could not be put back: " + warning);
        // The uninstall still counts as done: the status returned below is success, and only this
        // code and the log carry the warning.
        exitCode = ExitWallpaperNotSet;
        if (ui) {
            ui->Tell("The wallpaper \"" + record.Title +
                         "\" has been removed, but your earlier desktop wallpaper could not be put back:\r\n" +
                         warning + "\r\n\r\nYou may choose a wallpaper in Desktop Settings of your Windows system.",
                     true);
        }
    } else if (ui) {
        ui->Tell("The wallpaper \"" + record.Title + "\" has been removed from your computer.", false);
    }
    return {};
}
} // namespace

int RunUninstall(const std::string& exePath, IUninstallUI* ui, const std::string& logFile,
                 const TSetupMachine& machine) {
    TStringList log;
    int exitCode = ExitInstalled;
    log.Add("Uninstaller: " + exePath);
    // The folder comes from the program's own path, so an uninstaller acts on the wallpaper it
    // lies beside.
    const std::string folder = ParentFolder(exePath);
    const std::string recordPath = folder + PathDelim + UninstallRecordFileName;
    if (const TStatus done = UninstallSteps(exePath, folder, recordPath, ui, machine, log, exitCode);
        !done) {
        log.Add("Error: " + done.Message());
        exitCode = ExitFailed;
        // A user who cancelled needs no message about it, yet the exit code is ExitFailed as for
        // other failures.
        if (ui && done.Kind() != TFailureKind::Cancelled) {
            ui->Tell(done.Message(), true);
        }
    }
    return FinishSilentLog(log, logFile, exitCode);
}

} // namespace tessary
