// File-system services that differ by platform; one implementation each in FileSystemWin32.cpp / FileSystemPosix.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessary {

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates one folder; false when it could not be made (it may exist already).
bool CreateDir(const std::string& path);
// Deletes a file; false when it could not be deleted. Callers that must not fail ignore the result.
bool RemoveFile(const std::string& path);
// Removes a folder only when it is empty; false when it is not, or could not be removed.
bool RemoveEmptyDir(const std::string& path);
// Renames from over to in one step, replacing a file at to (rename / MoveFileEx with write-through); false when it
// could not be done, with the reason in LastSystemErrorMessage.
bool ReplaceFileWith(const std::string& from, const std::string& to);
// The system's text for its last error (errno / GetLastError).
std::string LastSystemErrorMessage();
// The folder of the running program, with its trailing delimiter.
std::string ProgramFolder();

// Which file a path names, whatever its spelling (links, case, "./"): the volume and the file's number on it.
struct TFileIdentity {
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    bool operator==(const TFileIdentity&) const = default;
};
// The identity of an existing file or folder, links followed; none when the path names nothing reachable.
std::optional<TFileIdentity> FileIdentity(const std::string& path);

enum class TFileKind { Missing, Regular, Other };
struct TFileStatus {
    TFileKind Kind = TFileKind::Missing;
    std::int64_t Size = 0; // of a regular file
};
// What a path names, links followed, found without opening it for reading: a device or a pipe is Other, so that
// nothing blocks or reads forever on it.
TFileStatus FileStatus(const std::string& path);
inline bool IsRegularFile(const std::string& path) {
    return FileStatus(path).Kind == TFileKind::Regular;
}

} // namespace tessary

namespace tessary {

// Deletes a file when it goes out of scope, on every way out; a failed delete is not reported.
class TDeleteFileOnExit {
public:
    explicit TDeleteFileOnExit(std::string path) : FPath(std::move(path)) {}
    ~TDeleteFileOnExit() { RemoveFile(FPath); }
    TDeleteFileOnExit(const TDeleteFileOnExit&) = delete;
    TDeleteFileOnExit& operator=(const TDeleteFileOnExit&) = delete;

private:
    std::string FPath;
};

} // namespace tessary
