/*
 * Backs file streams and path services with POSIX calls. A stream opens its descriptor in the
 * constructor and records a failure in FStatus, so the status has to be looked at before reading
 * or writing. Reading and writing return the number of bytes moved and leave it to the caller to
 * compare that with the count asked for. The path functions keep no state of their own: a failed
 * call leaves its reason in errno, which LastSystemErrorMessage turns into text.
 */
#include "core/FileSystem.h"
#include "core/Streams.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary {

struct TFileStream::Handle {
    int fd = -1;
};

TFileStream::TFileStream(const std::string& path, Mode mode) : FFileName(path), FHandle(std::make_unique<Handle>()) {
    if (mode == Mode::OpenReadShared) {
        FHandle->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (FHandle->fd < 0) {
            FStatus = OpenFailure(path, LastSystemErrorMessage());
            return;
        }
        struct stat st {};
        // open accepts a folder for reading and only a later read would fail, so a folder is
        // refused here.
        if (::fstat(FHandle->fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(FHandle->fd);
            // Back to -1, or the destructor would close the same number again, which may by then
            // belong to another file.
            FHandle->fd = -1;
            // fstat succeeded and close may change errno, so the reason is set by hand just before
            // the message is built from it.
            errno = EISDIR;
            FStatus = OpenFailure(path, LastSystemErrorMessage());
        }
    } else {
        // CreateNew fails when the path exists; the other creating mode empties an existing file.
        const int exclusive = mode == Mode::CreateNew ? O_EXCL : O_TRUNC;
        FHandle->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | exclusive | O_CLOEXEC, 0644);
        if (FHandle->fd < 0) {
            FStatus = CreateFailure(path, LastSystemErrorMessage());
        }
    }
}

TFileStream::TFileStream(std::string path, std::unique_ptr<Handle> handle)
    : FFileName(std::move(path)), FHandle(std::move(handle)) {}

bool TFileStream::Flush() {
    return ::fsync(FHandle->fd) == 0;
}

TResult<std::unique_ptr<TFileStream>> TFileStream::Duplicate() const {
    auto handle = std::make_unique<Handle>();
    // The new descriptor shares its file position with the old one: a Seek or Read on either
    // stream moves both.
    handle->fd = ::fcntl(FHandle->fd, F_DUPFD_CLOEXEC, 0);
    if (handle->fd < 0) {
        return OpenFailure(FFileName, LastSystemErrorMessage());
    }
    return std::unique_ptr<TFileStream>(new TFileStream(FFileName, std::move(handle)));
}

TFileStream::~TFileStream() {
    if (FHandle && FHandle->fd >= 0) {
        ::close(FHandle->fd);
    }
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    std::int64_t total = 0;
    auto* p = static_cast<char*>(buffer);
    while (total < count) {
        ssize_t n = ::read(FHandle->fd, p + total, static_cast<std::size_t>(count - total));
        // A signal that arrives before any byte was moved is no failure; the call is repeated.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of file (0) and an error both end the loop. With 7 bytes left and a count of 10, the
        // first pass adds 7, the second gets 0, and the result is 7.
        if (n <= 0) {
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
        ssize_t n = ::write(FHandle->fd, p + total, static_cast<std::size_t>(count - total));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        total += n;
    }
    return total;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::Begin ? SEEK_SET : origin == TSeekOrigin::Current ? SEEK_CUR : SEEK_END;
    // The new position counted from the start of the file, or -1 on failure.
    return ::lseek(FHandle->fd, static_cast<off_t>(offset), whence);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::string& path) {
    return ::mkdir(path.c_str(), 0755) == 0;
}

bool ReplaceFileWith(const std::string& from, const std::string& to) {
    // The new file keeps the permissions of the one it replaces.
    struct stat st {};
    // Done before the rename, so that the file never stands under its final name with other
    // permissions. The mask drops the file type bits: 0100644 becomes 0644.
    if (::stat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        ::chmod(from.c_str(), st.st_mode & 07777);
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    // The rename itself reaches the disk with its folder.
    const std::string::size_type slash = to.rfind('/');
    // "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".". Only the folder is flushed
    // here; the contents of the new file need their own Flush beforehand.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool RemoveEmptyDir(const std::string& path) {
    return ::rmdir(path.c_str()) == 0;
}

std::string LastSystemErrorMessage() {
    // Call it straight after the failed call, since a later one may overwrite errno.
    return std::strerror(errno);
}

std::string ProgramFolder() {
    char buffer[4096];
    // readlink adds no terminating zero, so the length it returns delimits the path.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return std::string();
    }
    std::string path(buffer, static_cast<std::size_t>(n));
    // The slash stays: "/opt/app/run" gives "/opt/app/".
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace tessary

namespace tessary {

std::optional<TFileIdentity> FileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return TFileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

TFileStatus FileStatus(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        return {TFileKind::Other, 0};
    }
    return {TFileKind::Regular, static_cast<std::int64_t>(st.st_size)};
}

} // namespace tessary
