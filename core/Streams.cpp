/*
 * Moves bytes between callers, memory and files, building all-or-nothing transfers out of the
 * partial Read and Write of each stream. A transfer that falls short becomes a failed TStatus,
 * which TESSARY_TRY hands on to the caller. The replacing file forwards its writes to a temporary
 * file and puts that in the target's place in Commit. Its FFile is set only while the temporary
 * file is open, which tells Write, Commit and the destructor what is left to do.
 */
#include "core/Streams.h"

#include "core/FileSystem.h"
#include "core/SysUtils.h"

#include <algorithm>
#include <cstring>

namespace tessary {

// Measures by seeking to the end and back, so a stream that shares its position through Duplicate
// must not be read meanwhile.
std::int64_t TStream::Size() {
    std::int64_t pos = Position();
    std::int64_t size = Seek(0, TSeekOrigin::End);
    SetPosition(pos);
    return size;
}

TStatus TStream::ReadBuffer(void* buffer, std::int64_t count) {
    // A count of zero succeeds without calling Read, so buffer may then be null, as the data() of
    // an empty vector may be.
    if (count < 0 || (count > 0 && Read(buffer, count) != count)) {
        return ReadFailure();
    }
    return {};
}

TStatus TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count < 0) {
        return WriteFailure();
    }
    if (count > 0 && Write(buffer, count) != count) {
        return ShortWriteFailure();
    }
    return {};
}

TStatus TStream::CopyFrom(TStream& source) {
    source.SetPosition(0);
    std::int64_t remaining = source.Size();
    // At most 1 MiB at a time: 2,500,000 bytes go as 1,048,576, 1,048,576 and 402,848. An empty
    // source skips the loop; a failure midway leaves the earlier chunks written.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(remaining, 1 << 20)));
    while (remaining > 0) {
        std::int64_t chunk = std::min<std::int64_t>(remaining, static_cast<std::int64_t>(buffer.size()));
        TESSARY_TRY(source.ReadBuffer(buffer.data(), chunk));
        TESSARY_TRY(WriteBuffer(buffer.data(), chunk));
        remaining -= chunk;
    }
    return {};
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
    std::int64_t available = Size() - FPosition;
    // After a seek past the end available is negative; the inner max keeps the upper bound at 0,
    // since std::clamp needs its bounds in order.
    std::int64_t n = std::clamp<std::int64_t>(count, 0, std::max<std::int64_t>(available, 0));
    if (n > 0) {
        std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
    }
    FPosition += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) {
        return 0;
    }
    std::size_t end = static_cast<std::size_t>(FPosition + count);
    // A write past the end fills the gap with zeros: 3 bytes held, position 5 and count 2 give 7
    // bytes, of which bytes 3 and 4 are zero.
    if (end > FData.size()) {
        FData.resize(end);
    }
    std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
    FPosition += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = origin == TSeekOrigin::Begin ? 0 : origin == TSeekOrigin::Current ? FPosition : Size();
    // Held at 0 from below but not at the end; Read and Write both cope with a position beyond it.
    FPosition = std::max<std::int64_t>(0, base + offset);
    return FPosition;
}

void TMemoryStream::Clear() {
    FData.clear();
    FPosition = 0;
}

TResult<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
    TFileStream file(path, TFileStream::Mode::OpenReadShared);
    TESSARY_TRY(file.Status());
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    TESSARY_TRY(file.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())));
    return bytes;
}

TReplacingFile::TReplacingFile(const std::string& path) : FPath(path) {
    // Beside the target, so that the final rename stays on one volume; a short name, so that it fits wherever the
    // target's own name does.
    FTemporary = NewTemporaryPath(ExtractFilePath(path) + "~", ".tmp");
    auto file = std::make_unique<TFileStream>(FTemporary, TFileStream::Mode::CreateNew);
    if (!file->Status()) {
        // Told with the target's name: the temporary one means nothing to the user.
        const std::string prefix = CreateFailure(FTemporary, "").Message;
        const std::string& message = file->Status().Message();
        // Cutting off the prefix made with the temporary name leaves the system's reason, which is
        // then told again with path.
        FStatus = CreateFailure(path, message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size())
                                                                                     : message);
        return;
    }
    FFile = std::move(file);
}

TReplacingFile::~TReplacingFile() {
    if (FFile) {
        FFile.reset();
        RemoveFile(FTemporary);
    }
}

std::int64_t TReplacingFile::Read(void*, std::int64_t) {
    return 0;
}

std::int64_t TReplacingFile::Write(const void* buffer, std::int64_t count) {
    if (!FFile) {
        return 0;
    }
    const std::int64_t n = FFile->Write(buffer, count);
    if (n != count && count > 0) {
        // The reason is fetched first, because closing and removing the file can change the
        // system's last error. Without FFile, later writes move nothing and Commit fails.
        FStatus = CreateFailure(FPath, LastSystemErrorMessage());
        FFile.reset();
        RemoveFile(FTemporary);
    }
    return n;
}

std::int64_t TReplacingFile::Seek(std::int64_t offset, TSeekOrigin origin) {
    return FFile ? FFile->Seek(offset, origin) : -1;
}

TStatus TReplacingFile::Commit() {
    if (!FFile) {
        // A good status without a file means that an earlier Commit has already closed it, so a
        // second one is a write failure. Otherwise the reason kept from the constructor or Write
        // is returned.
        return FStatus ? TStatus(WriteFailure()) : FStatus;
    }
    // Written out before the rename, so that a crash leaves the old file or the new one, never a torn one.
    if (!FFile->Flush()) {
        return CreateFailure(FPath, LastSystemErrorMessage());
    }
    // Closed before the rename, since Windows does not move a file that is open without sharing.
    FFile.reset();
    if (!ReplaceFileWith(FTemporary, FPath)) {
        const std::string reason = LastSystemErrorMessage();
        RemoveFile(FTemporary);
        return CreateFailure(FPath, reason);
    }
    return {};
}

TStatus WriteWholeFile(const std::string& path, const void* data, std::size_t size) {
    TReplacingFile file(path);
    TESSARY_TRY(file.Status());
    TESSARY_TRY(file.WriteBuffer(data, static_cast<std::int64_t>(size)));
    return file.Commit();
}

} // namespace tessary
