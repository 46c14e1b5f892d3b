/*
 * Backs file streams and path services with Win32 calls, using the ANSI variants for paths. A
 * stream's handle belongs to a TFileHandle, which closes it, and a failed open is recorded in
 * FStatus for the caller to look at before reading or writing. The path functions leave their
 * reason in the thread's last error, which LastSystemErrorMessage turns into text through
 * SysErrorMessage. Questions about what a path names go through OpenForQuery, whose handle lives
 * only as long as the question.
 */
#include "core/FileSystem.h"
#include "core/HandlesWin32.h"
#include "core/Streams.h"

#include <algorithm>

namespace tessary {

std::string SysErrorMessage(DWORD code) {
    char* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system stores a pointer to its own memory in buffer,
    // hence the cast and the LocalFree below. A code without a text leaves buffer null and n zero,
    // which gives an empty string.
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                               nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text(buffer ? buffer : "", n);
    if (buffer) {
        ::LocalFree(buffer);
    }
    // "Access is denied." with its line break becomes "Access is denied", ready to be built into a
    // longer message. The cast keeps letters above 127 from counting as negative and being cut off
    // where char is signed.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

struct TFileStream::Handle {
    TFileHandle file;
};

TFileStream::TFileStream(const std::string& path, Mode mode) : FFileName(path), FHandle(std::make_unique<Handle>()) {
    if (mode == Mode::OpenReadShared) {
        *FHandle->file.Receive() = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (!FHandle->file) {
            FStatus = OpenFailure(path, LastSystemErrorMessage());
        }
    } else {
        // CREATE_NEW fails when the file exists, CREATE_ALWAYS empties it. The share mode of 0
        // below keeps others from opening the file for reading or writing while the stream holds
        // it.
        const DWORD disposition = mode == Mode::CreateNew ? CREATE_NEW : CREATE_ALWAYS;
        *FHandle->file.Receive() = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (!FHandle->file) {
            FStatus = CreateFailure(path, LastSystemErrorMessage());
        }
    }
}

TFileStream::TFileStream(std::string path, std::unique_ptr<Handle> handle)
    : FFileName(std::move(path)), FHandle(std::move(handle)) {}

bool TFileStream::Flush() {
    return ::FlushFileBuffers(FHandle->file.Get()) != 0;
}

TResult<std::unique_ptr<TFileStream>> TFileStream::Duplicate() const {
    auto handle = std::make_unique<Handle>();
    const HANDLE process = ::GetCurrentProcess();
    // Both handles refer to one open file and so share its position: a Seek or Read on either
    // stream moves both.
    if (!::DuplicateHandle(process, FHandle->file.Get(), process, handle->file.Receive(), 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        return OpenFailure(FFileName, LastSystemErrorMessage());
    }
    return std::unique_ptr<TFileStream>(new TFileStream(FFileName, std::move(handle)));
}

// Defined here, where Handle is a complete type, as unique_ptr needs for deleting it; the
// TFileHandle inside closes the file.
TFileStream::~TFileStream() = default;

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    std::int64_t total = 0;
    auto* p = static_cast<char*>(buffer);
    while (total < count) {
        // ReadFile takes a 32-bit count, so a large request goes in pieces of at most 1 GiB: 2.5
        // GiB takes three calls.
        DWORD chunk = static_cast<DWORD>(std::min<std::int64_t>(count - total, 1 << 30));
        DWORD n = 0;
        // A successful call with n at 0 is the end of the file. It ends the loop like an error
        // does, and the caller sees a total below count.
        if (!::ReadFile(FHandle->file.Get(), p + total, chunk, &n, nullptr) || n == 0) {
            break;
        }
        total += n;
    }
    return total;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    std::int64_t total = 0;
    auto* p = static_cast<const char*>(buffer);
    while (total < count) {
        // The same 1 GiB pieces as in Read, as WriteFile also takes a 32-bit count.
        DWORD chunk = static_cast<DWORD>(std::min<std::int64_t>(count - total, 1 << 30));
        DWORD n = 0;
        if (!::WriteFile(FHandle->file.Get(), p + total, chunk, &n, nullptr) || n == 0) {
            break;
        }
        total += n;
    }
    return total;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    DWORD method = origin == TSeekOrigin::Begin ? FILE_BEGIN : origin == TSeekOrigin::Current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance, result;
    distance.QuadPart = offset;
    if (!::SetFilePointerEx(FHandle->file.Get(), distance, &result, method)) {
        return -1;
    }
    // The new position counted from the start of the file; -1 above stands for a failure, as lseek
    // has it.
    return result.QuadPart;
}

bool FileExists(const std::string& path) {
    DWORD a = ::GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit too, so it has to be ruled out
    // before that bit means anything.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
    DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateDir(const std::string& path) {
    return ::CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool ReplaceFileWith(const std::string& from, const std::string& to) {
    // Without MOVEFILE_COPY_ALLOWED a file is not moved to another volume: the call fails instead
    // of falling back to a copy.
    return ::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFile(const std::string& path) {
    return ::DeleteFileA(path.c_str()) != 0;
}

bool RemoveEmptyDir(const std::string& path) {
    return ::RemoveDirectoryA(path.c_str()) != 0;
}

std::string LastSystemErrorMessage() {
    // Call it straight after the failed call, since a later one may replace the last error.
    return SysErrorMessage(::GetLastError());
}

std::string ProgramFolder() {
    char buffer[MAX_PATH + 1] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, n);
    // The delimiter stays: "C:\App\run.exe" gives "C:\App\". Without a delimiter, npos + 1 wraps
    // to 0 and the result is empty.
    return path.substr(0, path.find_last_of("\\/:") + 1);
}

} // namespace tessary

namespace tessary {

namespace {
// Opened for no access at all: enough to ask about the file, and it neither reads a device nor locks the file.
TFileHandle OpenForQuery(const std::string& path) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFile open a folder, which FileIdentity needs.
    // The caller tests the returned handle for failure.
    TFileHandle file;
    *file.Receive() = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return file;
}
} // namespace

std::optional<TFileIdentity> FileIdentity(const std::string& path) {
    TFileHandle file = OpenForQuery(path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !::GetFileInformationByHandle(file.Get(), &info)) {
        return std::nullopt;
    }
    // The file number comes in two 32-bit halves; the high one is widened before the shift, which
    // would otherwise lose it.
    return TFileIdentity{info.dwVolumeSerialNumber,
                         (std::uint64_t(info.nFileIndexHigh) << 32) | std::uint64_t(info.nFileIndexLow)};
}

TFileStatus FileStatus(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Devices such as NUL or a pipe may have no attributes yet still open.
        TFileHandle device = OpenForQuery(path);
        return device ? TFileStatus{TFileKind::Other, 0} : TFileStatus{};
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return {TFileKind::Other, 0};
    }
    TFileHandle file = OpenForQuery(path);
    BY_HANDLE_FILE_INFORMATION info{};
    // The file may vanish between the attribute query and this open; it then counts as Missing.
    if (!file) {
        return {};
    }
    // Attributes alone do not prove a disk file, so the opened handle is asked as well. Only then
    // is the size used: a high half of 1 and a low half of 0 make 4294967296 bytes.
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return {TFileKind::Other, 0};
    }
    return {TFileKind::Regular,
            static_cast<std::int64_t>((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow)};
}

} // namespace tessary
