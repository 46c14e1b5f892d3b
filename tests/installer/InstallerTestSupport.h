// Stand-ins and builders shared by the installer's tests: installer files made with the package writer, an Active
// Desktop that records its calls, and environment settings that point the folder lookup into a scratch folder.
#pragma once

#include "core/CompileUnit.h"
#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/InstallerPackage.h"
#include "core/MovieKind.h"
#include "core/ProjectUnit.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "installer/ActiveDesktop.h"
#include "installer/InstallSequence.h"
#include "installer/InstallerFormUnit.h"
#include "installer/LiveWallpaper.h"
#include "installer/Uninstall.h"

#include "support/Environment.h"
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/ListFolder.h"

#include <gtest/gtest.h>
#include <memory>

namespace tessary::test {

// Stand-in contents of the entries after the project.
inline const std::string MovieBytes = "FWS\x06movie bytes of a small test movie";
inline const std::string VideoBytes = "FLV\x01video bytes of a small test video";
inline const std::string PlayerBytes = "CWS\x09player movie";
inline const std::string ScriptBytes = "function SWFObject(){}\r\n";
inline const std::string StubBytes = "MZ stub program stand-in";

inline TProject SampleProject(const std::string& title, const std::string& movie) {
    TProject p("unused");
    p.FileTitle = title;
    p.FlashFiles.Add(movie);
    p.BackgroundColor = 0x00563412;
    p.ShowText = true;
    p.Text.Add("Visit us");
    p.URL = "http://example.org/";
    return p;
}

inline void AddBytes(TCompileStream& writer, const std::string& bytes, bool compress) {
    TMemoryStream s(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    writer.AddStream(s, compress);
}

// The live files of an installer: a manifest path and its bytes, the host first.
using TLiveFileBytes = std::vector<std::pair<std::string, std::string>>;
inline const TLiveFileBytes SampleLiveFiles = {{"TessaryLive.exe", "MZ live host"},
                                               {"ruffle/ruffle.js", "window.RufflePlayer = {};"},
                                               {"ruffle/LICENSE_MIT", "MIT licence"}};

// A generated installer as the maker lays it out (InstallerLayout): stub, project file, movie, the player files when
// the movie's kind needs them, and the live entries when live is given. projectEntry replaces the project file's
// bytes when given. Two things no writer makes can be asked for: damagedMovie stores entry 2 plain, so that
// inflating it fails as a damaged entry does, and manifestText replaces the live entries' list.
inline std::string BuildInstaller(const TempDir& scratch, const std::string& path, const TProject& project,
                                  std::optional<std::string> projectEntry = std::nullopt, bool damagedMovie = false,
                                  const TLiveFileBytes& live = {}, std::optional<std::string> manifestText = {}) {
    std::string projectBytes;
    if (projectEntry) {
        projectBytes = *projectEntry;
    } else {
        const std::string projectFile = scratch / "entry1.qvtx";
        TProject copy = project;
        copy.IniFileName = scratch / "{SAVE-WORK}";
        copy.SaveToFile(projectFile);
        projectBytes = ReadFileText(projectFile);
        std::remove(projectFile.c_str());
    }
    const TMovieKind& kind = MovieKindOf(project);
    TCompileStream writer;
    for (const TInstallerEntryLayout& row : InstallerLayout) {
        if (row.Entry == TInstallerEntry::LiveManifest) {
            break;
        }
        const std::map<TInstallerEntry, std::string> bytes = {
            {TInstallerEntry::Program, StubBytes},
            {TInstallerEntry::Project, projectBytes},
            {TInstallerEntry::Movie, kind.Header == TMovieHeaderForm::Flv ? VideoBytes : MovieBytes},
            {TInstallerEntry::Player, PlayerBytes},
            {TInstallerEntry::Script, ScriptBytes}};
        const bool compress = row.Encoding != TEntryEncoding::Stored;
        if (row.Entry == TInstallerEntry::Movie && damagedMovie) {
            AddBytes(writer, "not a zlib stream", false);
        } else if (CarriesEntry(row, kind)) {
            AddBytes(writer, bytes.at(row.Entry), compress);
        } else if (!live.empty()) {
            AddBytes(writer, "", compress);
        }
    }
    if (!live.empty()) {
        std::string list;
        for (const auto& file : live) {
            list += file.first + "\n";
        }
        AddBytes(writer, manifestText.value_or(list), LayoutOf(TInstallerEntry::LiveManifest).Encoding != TEntryEncoding::Stored);
        for (const auto& file : live) {
            AddBytes(writer, file.second, LiveFileEncoding != TEntryEncoding::Stored);
        }
    }
    const auto& package = writer.Compile().Bytes();
    Check(WriteWholeFile(path, package.data(), package.size()));
    return path;
}

// Harm done to one entry of an installer file: a byte in the middle of its stored bytes flipped, or its size in the
// directory made one larger than the bytes it gives.
enum class TEntryDamage { FlippedByte, SizeLie };
inline void DamageEntry(const std::string& path, std::int32_t index, TEntryDamage damage) {
    std::string bytes = ReadFileText(path);
    TDecompileStream package;
    {
        TFileStream file(path, TFileStream::Mode::OpenReadShared);
        Check(package.Decompile(file));
    }
    if (damage == TEntryDamage::FlippedByte) {
        bytes[static_cast<std::size_t>(package.Offset(index) + package.StoredSize(index) / 2)] ^= 0x55;
    } else {
        const std::size_t at = bytes.size() - static_cast<std::size_t>(PackageTrailerSize(package.Count())) +
                               static_cast<std::size_t>(PackagePairBytes * index);
        std::uint8_t* size = reinterpret_cast<std::uint8_t*>(&bytes[at]);
        WriteLe32(size, ReadLe32(size) + 1);
    }
    WriteFileText(path, bytes);
}

class TRecordingActiveDesktop : public IActiveDesktopFactory {
public:
    THResult CreateResult = 0;
    bool OffersInterface = true;
    THResult SetWallpaperResult = 0;
    THResult ApplyChangesResult = 0;
    THResult GetWallpaperResult = 0;
    // The desktop's wallpaper as the object keeps it: GetWallpaper answers it, a successful SetWallpaper sets it.
    std::u16string Wallpaper = u"C:\\Windows\\Web\\Wallpaper\\earlier.jpg";

    struct TCall {
        std::string Name;
        std::u16string Path;
        std::uint32_t Value = 0;
        bool operator==(const TCall&) const = default;
    };
    std::vector<TCall> Calls;
    int Released = 0;

    TActiveDesktopCreation Create() override {
        Calls.push_back({"Create", u"", 0});
        TActiveDesktopCreation c;
        c.CreateResult = CreateResult;
        if (!Failed(CreateResult) && OffersInterface) {
            c.Object = std::make_unique<TObject>(*this);
        }
        return c;
    }
    std::string ErrorText(THResult hr) override {
        auto it = Texts.find(hr);
        return it != Texts.end() ? it->second : "Unknown code";
    }
    std::map<THResult, std::string> Texts{{THResult(0x80040154), "Class not registered"},
                                          {THResult(0x80004001), "Not implemented"},
                                          {THResult(0x80070005), "Access is denied"}};

private:
    class TObject : public IActiveDesktopObject {
    public:
        explicit TObject(TRecordingActiveDesktop& owner) : FOwner(owner) {}
        ~TObject() override { ++FOwner.Released; }
        THResult SetWallpaper(const std::u16string& path, std::uint32_t reserved) override {
            FOwner.Calls.push_back({"SetWallpaper", path, reserved});
            if (!Failed(FOwner.SetWallpaperResult)) {
                FOwner.Wallpaper = path;
            }
            return FOwner.SetWallpaperResult;
        }
        THResult GetWallpaper(std::u16string& path) override {
            FOwner.Calls.push_back({"GetWallpaper", u"", 0});
            path = Failed(FOwner.GetWallpaperResult) ? u"" : FOwner.Wallpaper;
            return FOwner.GetWallpaperResult;
        }
        THResult ApplyChanges(std::uint32_t flags) override {
            FOwner.Calls.push_back({"ApplyChanges", u"", flags});
            return FOwner.ApplyChangesResult;
        }

    private:
        TRecordingActiveDesktop& FOwner;
    };
};

// The per-user list of installed programs as a map, and the removals promised for after the uninstaller ends.
class TRecordingUninstallSystem : public IUninstallSystem {
public:
    std::map<std::string, std::vector<TRegistryValue>> Registrations;
    int Writes = 0;
    bool FailWrites = false;
    struct TRemoval {
        std::string Program;
        std::vector<std::string> Folders;
        bool operator==(const TRemoval&) const = default;
    };
    std::vector<TRemoval> Removals;
    ILiveSystem* LiveSystem = nullptr; // the live side handed on with it, see MachineOf

    TStatus WriteRegistration(const std::string& key, const std::vector<TRegistryValue>& values) override {
        if (FailWrites) {
            return SystemFailure("Cannot register the uninstall of the wallpaper: Access is denied");
        }
        ++Writes;
        Registrations[key] = values;
        return {};
    }
    bool RemoveRegistration(const std::string& key) override {
        Registrations.erase(key);
        return true;
    }
    void RemoveAfterExit(const std::string& program, const std::vector<std::string>& folders) override {
        Removals.push_back({program, folders});
    }
    // What the helper process does once the uninstaller has ended.
    void CarryOutRemovals() {
        for (const auto& removal : Removals) {
            std::remove(removal.Program.c_str());
            for (const auto& folder : removal.Folders) {
                ::rmdir(folder.c_str());
            }
        }
    }
    const TRegistryValue* Value(const std::string& key, const std::string& name) const {
        auto it = Registrations.find(key);
        if (it == Registrations.end()) {
            return nullptr;
        }
        for (const auto& v : it->second) {
            if (v.Name == name) {
                return &v;
            }
        }
        return nullptr;
    }
};

// The Live key, the Run value and the host as maps and a list of calls; the host answers --check with Check.
class TRecordingLiveSystem : public ILiveSystem {
public:
    std::optional<std::string> Page;
    std::vector<std::string> History;
    bool LiveKey = false;
    std::optional<std::string> RunValue;
    std::optional<std::uint32_t> DesktopColour; // set by the install
    std::uint32_t SystemColour = 0x00A56E3Au;    // the desktop's colour as the system has it
    std::optional<std::uint32_t> KeptColour;    // the Live key's value
    int Check = LiveExitOk;
    bool StartWorks = true;
    std::optional<std::string> RunValueRefused; // the system's reason, when writing the Run value fails
    std::vector<std::string> Calls;             // "--check <program>", "--quit <program>", "start <program>"

    std::optional<std::string> ReadPage() override { return Page; }
    std::vector<std::string> ReadHistory() override { return History; }
    TStatus WritePages(const std::string& page, const std::vector<std::string>& history) override {
        Page = page;
        History = history;
        LiveKey = true;
        return {};
    }
    void RemoveLiveKey() override {
        Page.reset();
        History.clear();
        KeptColour.reset();
        LiveKey = false;
    }
    TStatus WriteRunValue(const std::string& command) override {
        if (RunValueRefused) {
            return SystemFailure(*RunValueRefused);
        }
        RunValue = command;
        return {};
    }
    void RemoveRunValue() override { RunValue.reset(); }
    int RunAndWait(const std::string& program, const std::string& argument) override {
        Calls.push_back(argument + " " + program);
        if (!FileExists(program)) {
            return -1;
        }
        return argument == LiveCheckSwitch ? Check : 0;
    }
    bool Start(const std::string& program) override {
        Calls.push_back("start " + program);
        return StartWorks && FileExists(program);
    }
    void SetDesktopColour(std::uint32_t colour) override { DesktopColour = SystemColour = colour; }
    std::uint32_t CurrentDesktopColour() override { return SystemColour; }
    std::optional<std::uint32_t> ReadKeptColour() override { return LiveKey ? KeptColour : std::nullopt; }
    void WriteKeptColour(std::uint32_t colour) override { KeptColour = colour; }
};

// The machine as the program hands it on: Active Desktop, the registration and its live side.
inline TSetupMachine MachineOf(IActiveDesktopFactory& desktop, TRecordingUninstallSystem& system) {
    return TSetupMachine{desktop, system, system.LiveSystem};
}

// The installer's own file, its pauses and its Active Desktop, for a wizard under test.
class TFakePlatform : public IInstallerPlatform {
public:
    std::string Module;
    std::vector<int> Pauses;
    TRecordingActiveDesktop Desktop;
    TRecordingUninstallSystem System;
    // The clock moves on by Tick at every reading.
    std::uint32_t Clock = 0;
    std::uint32_t Tick = 0;
    std::string ModuleFileName() override { return Module; }
    void Pause(int milliseconds) override { Pauses.push_back(milliseconds); }
    std::uint32_t Milliseconds() override { return Clock += Tick; }
    const TSetupMachine& Machine() override { return FMachine.emplace(MachineOf(Desktop, System)); }

private:
    std::optional<TSetupMachine> FMachine;
};

class TRecordingInstallServices : public IInstallServices {
public:
    explicit TRecordingInstallServices(TRecordingActiveDesktop& desktop) : FDesktop(desktop) {}
    TRecordingUninstallSystem System;
    const TSetupMachine& Machine() override { return FMachine.emplace(MachineOf(FDesktop, System)); }
    std::vector<int> Positions;
    std::vector<int> Pauses;
    std::vector<std::string> Warnings;
    void SetProgress(int position) override { Positions.push_back(position); }
    void Pause(int milliseconds) override { Pauses.push_back(milliseconds); }
    void Warning(const std::string& message) override { Warnings.push_back(message); }
    std::vector<TLiveOutcome> LiveResults;
    void LiveResult(const TLiveOutcome& outcome) override { LiveResults.push_back(outcome); }

private:
    TRecordingActiveDesktop& FDesktop;
    std::optional<TSetupMachine> FMachine;
};

// A user whose temporary folder and documents folder are scratch folders.
class TScratchUser {
public:
    TempDir Temp;
    TempDir Config;
    TempDir Documents;
    TEnvironment Env;
    TScratchUser() {
        Env.Set("TMPDIR", Temp.Path());
        Env.Set("XDG_CONFIG_HOME", Config.Path());
        WriteFileText(Config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + Documents.Path() + "\"\n");
    }
    std::string Wallpaper(const std::string& title) const {
        return Documents / (std::string(WallpaperBaseFolder) + "/" + title);
    }
};

// A wallpaper folder's listing: the given files with the uninstaller and its record beside them.
inline std::vector<std::string> WithUninstaller(std::vector<std::string> names) {
    names.push_back(UninstallerFileName);
    names.push_back(UninstallRecordFileName);
    std::sort(names.begin(), names.end());
    return names;
}

// What an install runs against in a test: a scratch and a documents folder and the recording services. The packages
// of the installers built so far stay open, as the installer keeps its own.
class TInstallFixture : public ::testing::Test {
protected:
    TempDir scratch;
    TempDir documents;
    TRecordingActiveDesktop desktop;
    TRecordingInstallServices services{desktop};
    TRecordingUninstallSystem& system = services.System;

    // The package of an installer for the project, read back as the installer reads itself (live: its live files,
    // manifestText: their list crafted, as for BuildInstaller).
    TDecompileStream& Package(const TProject& project, const TLiveFileBytes& live = {},
                              std::optional<std::string> manifestText = {}) {
        const std::string file = BuildInstaller(scratch, scratch / ("installer" + std::to_string(++FCount)), project,
                                                std::nullopt, false, live, std::move(manifestText));
        TFileStream in(file, TFileStream::Mode::OpenReadShared);
        Check(in.Status());
        FPackages.push_back(std::make_unique<TDecompileStream>());
        Check(FPackages.back()->Decompile(in));
        return *FPackages.back();
    }
    TInstallResult Install(const TProject& project) {
        return tessary::Check(RunInstallSequence(project, Package(project), documents.Path() + "/", services));
    }
    std::string Base() const { return documents / WallpaperBaseFolder; }
    std::string Folder(const std::string& title) const { return Base() + "/" + title; }

private:
    int FCount = 0;
    std::vector<std::unique_ptr<TDecompileStream>> FPackages;
};

} // namespace tessary::test
