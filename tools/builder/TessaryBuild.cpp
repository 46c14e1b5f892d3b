// tessary-build: makes a wallpaper installer from a project file, as the maker's Generate button does, or lists
// what an installer or project file holds.
#include "maker/generation/InstallerBuilder.h"

#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/InstallerPackage.h"
#include "core/MovieKind.h"
#include "core/Interrupt.h"
#include "core/PackageEnd.h"
#include "core/ProjectUnit.h"
#include "core/SysUtils.h"
#include "core/SystemInfoUnit.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

using namespace tessary;

namespace {

// These become the exit status of the process, as the help text lists them. An exception that
// reaches main ends as Failed, while Usage and BadInput are returned on purpose before any
// installer is written.
enum ExitCode { Ok = 0, Failed = 1, Usage = 2, BadInput = 3 };

const char* const HelpText =
    "Usage:\n"
    "  tessary-build PROJECT.qvtx [-o OUTPUT.exe] [--stub installer.dat] [--data DIR] [--no-live]\n"
    "  tessary-build --list FILE\n"
    "  tessary-build --extract INSTALLER DIR\n"
    "  tessary-build --help\n"
    "\n"
    "Builds a wallpaper installer from a project file, exactly as the maker's Generate button does.\n"
    "  -o OUTPUT       the installer to write (default: the project's output file)\n"
    "  --stub FILE     the installer program to put at its head (default: installer.dat beside this program)\n"
    "  --data DIR      the folder of FLVPlayer.swf and swfobject.js (default: the folder of this program)\n"
    "  --no-live       leave out the live wallpaper (the files of DIR/live/, listed in its files.txt, which\n"
    "                  play the movie on Windows 10 and later)\n"
    "  --threads N     threads that compress (default: one per processor); the installer is the same for any N\n"
    "A relative movie path in the project is taken against the project file's folder.\n"
    "\n"
    "--list prints the entries of an installer or project file and the project's settings, reading every\n"
    "entry back, and whether the file is signed; it fails when the file is damaged or is no package at all.\n"
    "\n"
    "--extract writes what an installer carries into DIR (made when missing): the project as TITLE.qvtx (or\n"
    "project.qvtx when the title is no plain file name), the movie as Wallpaper.swf or Wallpaper.flv and, for a\n"
    "Flash video, FLVPlayer.swf and swfobject.js, and the live wallpaper's files below live/. Every entry is\n"
    "checked as it is written; a damaged one leaves no file.\n"
    "\n"
    "Exit codes: 0 done, 1 a file could not be read or written, or is no installer or project file,\n"
    "2 wrong arguments, 3 the project lacks an output file, a movie or a usable title, an input is not a\n"
    "regular file (or the movie or installer program is empty), the movie is no movie of the kind its name\n"
    "says, the installer program is no 32-bit Windows program, or the output is one of the inputs.\n";

// Each call asks for a new name, so two projects held at the same time do not share a working
// path.
std::string WorkPath() {
    return NewTemporaryPath(TSystemInfo().GetTempDirectory());
}

// A file that does not load leaves through Check as an exception, so callers go on only with a
// loaded project.
TProject LoadProjectFile(const std::string& path) {
    TProject project(WorkPath());
    Check(project.LoadFromFile(path));
    return project;
}

// The project as the maker's window holds it after opening the file: one movie path and the current version.
TProject AsOpenedInTheMaker(TProject project, const std::string& flashFile, const std::string& outputFile) {
    // The copy would otherwise carry the working path of the project it was copied from.
    project.IniFileName = WorkPath();
    project.Version = TProject::CurrentVersion;
    // Build packs one movie, the first of the list, so a project that names three is saved with
    // that one alone.
    project.FlashFiles.Clear();
    project.FlashFiles.Add(flashFile);
    project.OutputFile = outputFile;
    return project;
}

// Stands in for the maker's window during generation: log lines go to the console and a stop comes
// from the interrupt state. It holds its own copy of the project, so SaveProject writes the
// adjusted settings, to the path it is given, and leaves the user's project file as it was.
class TBuildHost : public IGenerateHost {
public:
    explicit TBuildHost(TProject project) : FProject(std::move(project)) {}

    void Log(const std::string& line) override { std::cout << line << std::endl; }
    void SaveProject(const std::string& path) override { FProject.SaveToFile(path); }
    bool StopRequested() override { return InterruptRequested(); }

private:
    TProject FProject;
};

// All checks come before GenerateInstaller, and each of them returns BadInput with one message.
// Failures while loading or generating are thrown instead and end as Failed in main.
int Build(const std::string& projectPath, const std::string& output, std::string stub, std::string dataFolder,
          int threads, bool live) {
    // Tested before loading, since a pipe or a device could block the read. A regular file that
    // cannot be loaded gets past this and throws below, which gives exit code 1 and not 3.
    if (FileStatus(projectPath).Kind == TFileKind::Other) {
        std::cerr << "tessary-build: The project file \"" << projectPath << "\" is not a regular file." << std::endl;
        return BadInput;
    }
    const TProject project = LoadProjectFile(projectPath);
    // An empty list becomes an empty path, so the check below can report the lack of a movie and
    // element 0 is not read from an empty list.
    const std::string flashFile = project.FlashFiles.Empty() ? std::string() : project.FlashFiles[0];
    const std::string outputFile = output.empty() ? project.OutputFile : output;
    if (auto problem = CheckGenerateInputs(outputFile, flashFile, project.FileTitle)) {
        std::cerr << "tessary-build: " << problem->Message << std::endl;
        return BadInput;
    }

    TGenerateFiles files;
    files.Stub = stub.empty() ? ProgramFolder() + "installer.dat" : stub;
    // ProgramFolder() is joined to a file name above without a separator, so it must already end
    // in one. A folder typed by the user may not, so the delimiter is added here.
    files.DataFolder = dataFolder.empty() ? ProgramFolder() : IncludeTrailingDelimiter(dataFolder);
    // FlashFile keeps the path as the project writes it, while MovieFile is the path to open. For
    // jobs/sea.qvtx with the movie sea.swf they are sea.swf and jobs/sea.swf; an absolute movie
    // path leaves both the same.
    files.FlashFile = flashFile;
    files.MovieFile = flashFile;
    if (std::filesystem::path(flashFile).is_relative()) {
        files.MovieFile = (std::filesystem::path(projectPath).parent_path() / flashFile).string();
    }
    // Passed on as it stands, so unlike the movie a relative output path is not joined to the
    // project's folder.
    files.OutputFile = outputFile;
    if (live) {
        files.LiveFolder = FindLiveFolder(files.DataFolder);
    }
    files.Threads = threads;
    if (auto problem = CheckGenerateFiles(files, projectPath)) {
        std::cerr << "tessary-build: " << problem->Message << std::endl;
        return BadInput;
    }
    // Every installer runs the program at its head: anything else makes an installer that cannot start.
    if (TFileStream program(files.Stub, TFileStream::Mode::OpenReadShared);
        program.Status() && !IsWindowsProgram(program, InstallerMachine)) {
        // Reached only when the program could be opened and is of the wrong kind. One that does
        // not open skips this branch and is left to GenerateInstaller.
        std::cerr << "tessary-build: The installer program \"" << files.Stub
                  << "\" is not a 32-bit Windows program." << std::endl;
        return BadInput;
    }

    // The project inside the installer gets flashFile, not the resolved MovieFile, so the folder
    // of this build does not enter its settings. It also gets the output path that was really
    // used, -o included.
    TBuildHost host(AsOpenedInTheMaker(project, flashFile, outputFile));
    GenerateInstaller(files, host);
    return Ok;
}

void PrintProject(const TProject& p) {
    std::cout << "Project settings:\n";
    TStringList lines;
    // The settings come as one text and are split only to indent them. Blank lines are dropped
    // here but kept in the licence and the overlay text, where they belong to the printed line
    // count.
    lines.SetText(p.SettingsText());
    for (const auto& line : lines.Lines) {
        if (!line.empty()) {
            std::cout << "  " << line << "\n";
        }
    }
    std::cout << "License (" << p.License.Count() << " lines):\n";
    for (const auto& line : p.License.Lines) {
        std::cout << "  | " << line << "\n";
    }
    std::cout << "Text (" << p.Text.Count() << " lines):\n";
    for (const auto& line : p.Text.Lines) {
        std::cout << "  | " << line << "\n";
    }
}

// Counts the bytes of an entry, keeping only the first two.
class THeadStream : public TCountingStream {
public:
    // Starts as zeros, so an entry that ends early cannot match a signature by chance.
    std::uint8_t Head[2] = {};
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        // Written is the total of the earlier calls, so the head is right even when the data
        // arrives in pieces. If M comes alone, it goes to Head[0], and the next call starts at
        // Head[1]. Once two bytes are in, the loop ends at once.
        for (std::int64_t i = 0; i < count && Written + i < 2; ++i) {
            Head[Written + i] = static_cast<const std::uint8_t*>(buffer)[i];
        }
        // Counting comes last because the loop above needs Written as it was before this piece.
        return TCountingStream::Write(buffer, count);
    }
};

bool IsInstaller(TDecompileStream& package) {
    // An installer begins with the installer program itself, stored plain.
    const std::int32_t program = EntryIndex(TInstallerEntry::Program);
    // The count is tested first, since the sizes can be asked only for an entry that exists. Equal
    // sizes are the sign of a plainly stored entry: 500 bytes stored for 1200 bytes of content is
    // no installer, and nothing has to be read to know it.
    if (package.Count() <= program || package.Size(program) != package.StoredSize(program) ||
        package.Size(program) < 2) {
        return false;
    }
    THeadStream head;
    // The entry is copied as stored, without decompression, and in full, so a read error throws
    // here and does not count as a plain no.
    Check(package.CopyEntryTo(program, false, head));
    // MZ is the signature at the start of Windows executables.
    return head.Head[0] == 'M' && head.Head[1] == 'Z';
}

// An installer that the installer itself would refuse as damaged.
void CheckInstaller(const std::string& path, const TStatus& status) {
    if (!status) {
        throw Exception("\"" + path + "\" is a damaged installer (" + status.Message() + ")");
    }
}

// The project of an installer, through a temporary project file.
TProject InstallerProject(TDecompileStream& package) {
    const std::string projectFile = NewTemporaryPath(TSystemInfo().GetTempDirectory(), ".qvtx");
    // The guard stands before the extraction, so a file left half written by a failure is deleted
    // too. It lasts until the project has been loaded into memory.
    TDeleteFileOnExit temporary(projectFile);
    Check(ExtractInstallerEntry(package, TInstallerEntry::Project, projectFile));
    return LoadProjectFile(projectFile);
}

// A pipe or a device would block the read or never end it: said, and false.
bool IsReadableFile(const std::string& path) {
    if (FileStatus(path).Kind == TFileKind::Other) {
        std::cerr << "tessary-build: \"" << path << "\" is not a regular file." << std::endl;
        return false;
    }
    return true;
}

int Extract(const std::string& path, const std::string& folder) {
    if (!IsReadableFile(path)) {
        return Failed;
    }
    // Declared outside the block because it outlives the open file: everything below reads from
    // the package after the file has been closed.
    TDecompileStream package;
    {
        TFileStream file(path, TFileStream::Mode::OpenReadShared);
        Check(file.Status());
        // A signed installer has its certificates behind.
        Check(package.Decompile(file, FindPackageExtent(file).End));
    }
    if (!IsInstaller(package)) {
        throw Exception("\"" + path + "\" is not a wallpaper installer");
    }
    const TProject project = InstallerProject(package);
    // The kind of movie decides which entries the installer must carry and under which names they
    // are written, so the project has to be read before the rest can be verified.
    const TMovieKind& kind = MovieKindOf(project);
    // Damage anywhere, the live files included, is found before anything is written, as the installer finds it.
    CheckInstaller(path, VerifyInstaller(package, kind));

    if (!DirectoryExists(folder) && !CreateDir(folder)) {
        throw EFCreateError(folder, LastSystemErrorMessage());
    }
    const std::string into = IncludeTrailingDelimiter(folder);
    const std::string title = Trim(project.FileTitle);
    // The title comes from the package and may hold characters that a file name cannot. It is
    // trimmed before the test, so " Sea " gives Sea.qvtx, while a title that fails the test gives
    // project.qvtx.
    const std::string projectName = (IsPlainFileName(title) ? title : std::string("project")) + ".qvtx";
    // The path is printed and flushed before the entry is written, so after a failure the last
    // line shown names the file concerned.
    auto save = [&](TInstallerEntry entry, const std::string& name) {
        std::cout << into + name << std::endl;
        Check(ExtractInstallerEntry(package, entry, into + name));
    };
    // Saved apart from the loop below because its name comes from the title and not from the
    // layout.
    save(TInstallerEntry::Project, projectName);
    for (const TInstallerEntryLayout& row : InstallerLayout) {
        const std::string name = InstalledFileName(row.Entry, kind);
        // A row is written only if it has a file name and this kind of movie carries it, which
        // keeps the player files of a Flash video out of the folder of a plain Flash movie.
        if (!name.empty() && CarriesEntry(row, kind)) {
            save(row.Entry, name);
        }
    }
    const std::vector<std::string> live = Check(ReadLiveManifest(package));
    if (!live.empty()) {
        const std::string liveFolder = into + LiveDataFolder + PathDelim;
        // The live folder goes first, as the folders of the manifest lie inside it and could not
        // be made without it.
        std::vector<std::string> folders{liveFolder};
        for (const auto& folder : LiveManifestFolders(live)) {
            folders.push_back(LiveFilePath(liveFolder, folder));
        }
        for (const auto& folder : folders) {
            if (!DirectoryExists(folder) && !CreateDir(folder)) {
                throw EFCreateError(folder, LastSystemErrorMessage());
            }
        }
        // The position in the manifest is the only link between a name and its entry. Sorting or
        // filtering the list before this loop would write files under the wrong names.
        for (std::size_t i = 0; i < live.size(); ++i) {
            const std::string path = LiveFilePath(liveFolder, live[i]);
            std::cout << path << std::endl;
            Check(ExtractInstallerEntry(package, LiveFileEntryIndex(i), path));
        }
    }
    return Ok;
}

int List(const std::string& path) {
    if (!IsReadableFile(path)) {
        return Failed;
    }
    TDecompileStream package;
    // Kept outside the block because the signed state is printed after the file has been closed.
    TPackageExtent extent;
    {
        TFileStream file(path, TFileStream::Mode::OpenReadShared);
        Check(file.Status());
        extent = FindPackageExtent(file);
        // Any file ends in four bytes that read as a count; only a trailer that describes the whole file is one.
        if (!PackageFillsExtent(file, extent.End)) {
            std::cerr << "tessary-build: \"" << path << "\" "
                      << (extent.Signed ? "is signed, but its package is missing or damaged"
                                        : "is neither an installer nor a project file, or it is damaged")
                      << " (" << EReadError().what() << ")." << std::endl;
            return Failed;
        }
        Check(package.Decompile(file, extent.End));
    }
    // A project file has every entry compressed. Anything else is read by the directory alone.
    const bool installer = IsInstaller(package);
    // The three entries are the settings, the licence and the overlay text. The installer test
    // comes first, and a package that passes neither test is still listed, but without any
    // settings.
    const bool project = !installer && package.Count() == 3;
    std::cout << path << ": "
              << (installer ? "installer"
                  : project ? "project file"
                            : "package")
              << ", " << package.Count() << " entries\n";
    std::cout << "Signed: " << (extent.Signed ? "yes" : "no") << "\n";
    std::printf("  %5s %12s %12s  %s\n", "entry", "stored", "size", "form");
    for (std::int32_t i = 0; i < package.Count(); ++i) {
        // An installer's layout says how each entry is kept, and a project file compresses them
        // all. For other packages the sizes decide: 40 bytes stored for 40 bytes of content counts
        // as stored there, but as compressed in a project file.
        const bool compressed = installer ? InstallerEntryEncoding(i) != TEntryEncoding::Stored
                                          : project || package.Size(i) != package.StoredSize(i);
        TCountingStream entry;
        Check(package.CopyEntryTo(i, compressed, entry)); // read back in full, so damage shows here
        std::printf("  %5d %12d %12lld  %s\n", static_cast<int>(i), static_cast<int>(package.StoredSize(i)),
                    static_cast<long long>(entry.Size()), compressed ? "compressed" : "stored");
    }
    // Pushes the table out before the steps below, which can still throw.
    std::fflush(stdout);
    if (installer) {
        const std::vector<std::string> live = Check(ReadLiveManifest(package));
        std::cout << "Live wallpaper: " << (live.empty() ? "no" : "yes") << "\n";
        for (std::size_t i = 0; i < live.size(); ++i) {
            // The number is the entry's row in the table above, so a live file can be matched with
            // its sizes.
            std::cout << "  " << LiveFileEntryIndex(i) << "  " << live[i] << "\n";
        }
    }

    if (installer) {
        // Done after the table, so an installer whose project does not load has still had its
        // entries listed.
        const TProject settings = InstallerProject(package);
        // Every entry has been read back above; what the installer would still refuse is refused here too.
        CheckInstaller(path, CheckInstallerEntries(package, MovieKindOf(settings)));
        PrintProject(settings);
    } else if (project) {
        // Loaded again from the path, because the package opened above served only for the
        // directory and the read-back.
        PrintProject(LoadProjectFile(path));
    }
    return Ok;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string project, output, stub, data, list, extract, extractFolder;
    // 0 means that no number was given, which leaves the default of one thread per processor. That
    // is why --threads refuses 0.
    int threads = 0;
    bool live = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not see it again: with -o
        // out.exe sea.qvtx, the value is out.exe and the loop goes on at sea.qvtx. The reference a
        // still names the option, as args itself does not change.
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) {
                std::cerr << "tessary-build: " << a << " needs a value\n" << HelpText;
                // A lambda cannot return from main, so it ends the process here, before any file
                // has been touched.
                std::exit(Usage);
            }
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << HelpText;
            return Ok;
        } else if (a == "-o") {
            output = value();
        } else if (a == "--stub") {
            stub = value();
        } else if (a == "--data") {
            data = value();
        } else if (a == "--threads") {
            const auto n = TryStrToInt(value());
            if (!n || *n < 1) {
                std::cerr << "tessary-build: --threads needs a positive number\n" << HelpText;
                return Usage;
            }
            threads = *n;
        } else if (a == "--no-live") {
            live = false;
        } else if (a == "--list") {
            list = value();
        } else if (a == "--extract") {
            // Two calls in this order, as the installer comes before the folder on the command
            // line.
            extract = value();
            extractFolder = value();
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "tessary-build: unknown option " << a << "\n" << HelpText;
            return Usage;
        } else if (project.empty()) {
            project = a;
        } else {
            std::cerr << "tessary-build: more than one project file\n" << HelpText;
            return Usage;
        }
    }
    // Exactly one of the three modes must be chosen. No arguments give 0, and --list a.exe with a
    // project file gives 2; both end with the usage text.
    if (int(!list.empty()) + int(!project.empty()) + int(!extract.empty()) != 1) {
        std::cerr << HelpText;
        return Usage;
    }
    // Ctrl+C, a kill or a full size limit leave no partial installer or temporary project behind.
    RemoveFilesOnInterrupt();
    // Stays Failed when an exception cuts the work short, so the handler below only has to print
    // the message.
    int code = Failed;
    try {
        if (!extract.empty()) {
            code = Extract(extract, extractFolder);
        } else {
            code = list.empty() ? Build(project, output, stub, data, threads, live) : List(list);
        }
    } catch (const std::exception& e) {
        // Progress lines must be out before the error, or the two streams could appear in the
        // wrong order.
        std::cout.flush();
        std::cerr << "tessary-build: " << e.what() << std::endl;
    }
    // Stands after the handler so that it runs on success and after a caught exception alike.
    InterruptedRunEnded();
    return code;
}
