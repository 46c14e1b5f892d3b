// File-system services that differ by platform; one implementation each in FileSystemWin32.cpp / FileSystemPosix.cpp.
#pragma once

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
