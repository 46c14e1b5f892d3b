// A small stream layer: readable, seekable byte streams in memory and on disk.
#pragma once

#include "core/Failure.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessary {

enum class TSeekOrigin { Begin, Current, End };

class TFileStream;

class TStream {
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    // Writes up to count bytes; returns how many were written.
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::Current); }
    void SetPosition(std::int64_t pos) { Seek(pos, TSeekOrigin::Begin); }
    virtual std::int64_t Size();

    // The file stream this is, if it is one.
    virtual TFileStream* AsFileStream() { return nullptr; }

    // All or nothing: "Stream read error" / "Stream write error" (or the stream's own reason, see ShortWriteFailure)
    // when fewer bytes move.
    TStatus ReadBuffer(void* buffer, std::int64_t count);
    TStatus WriteBuffer(const void* buffer, std::int64_t count);
    // Copies the whole source, from its first byte, to this stream's position.
    TStatus CopyFrom(TStream& source);

protected:
    // Why the last Write took fewer bytes than it was given.
    virtual TFailure ShortWriteFailure() { return WriteFailure(); }
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : FData(std::move(bytes)) {}

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }

    const std::vector<std::uint8_t>& Bytes() const { return FData; }
    std::string AsString() const { return std::string(FData.begin(), FData.end()); }
    void Clear();

private:
    std::vector<std::uint8_t> FData;
    std::int64_t FPosition = 0;
};

// Keeps nothing of what is written to it but its count: where a reader's work is the check itself.
class TCountingStream : public TStream {
public:
    std::int64_t Written = 0;
    std::int64_t Read(void*, std::int64_t) override { return 0; }
    std::int64_t Write(const void*, std::int64_t count) override {
        Written += count;
        return count;
    }
    std::int64_t Seek(std::int64_t, TSeekOrigin) override { return Written; }
};

class TFileStream : public TStream {
public:
    enum class Mode {
        OpenReadShared, // an existing file, read-only; others may read and write it meanwhile
        Create,         // created or replaced, for writing; no sharing while open
        CreateNew,      // created for writing; fails when the name exists already
    };

    // A file that cannot be opened or created leaves a stream that moves no bytes, and Status says why ("Cannot
    // open file" / "Cannot create file" with the path and the system's reason): check it before use.
    TFileStream(const std::string& path, Mode mode);
    const TStatus& Status() const { return FStatus; }
    ~TFileStream() override;
    TFileStream* AsFileStream() override { return this; }

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

    const std::string& FileName() const { return FFileName; }
    // Pushes what was written to the disk (fsync / FlushFileBuffers); false when the system refuses.
    bool Flush();
    // A second stream on the same open file, for a reader that outlives the caller's stream. Reads through either
    // move the one shared position, so each reader seeks before it reads.
    TResult<std::unique_ptr<TFileStream>> Duplicate() const;

private:
    struct Handle;
    TFileStream(std::string path, std::unique_ptr<Handle> handle);
    std::string FFileName;
    std::unique_ptr<Handle> FHandle;
    TStatus FStatus;
};

// A file written whole or not at all. The bytes go to a temporary file in the target's folder, which replaces the
// target in one step on Commit (after being flushed to the disk). Destroyed without Commit, it removes the temporary
// file and the target stays as it was. A failure to create or write is "Cannot create file" with the target's path
// and the system's reason: from Status after construction, from WriteBuffer and from Commit. Write-only.
class TReplacingFile : public TStream {
public:
    explicit TReplacingFile(const std::string& path);
    const TStatus& Status() const { return FStatus; }
    ~TReplacingFile() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

    TStatus Commit();
    const std::string& FileName() const { return FPath; }
    const std::string& TemporaryName() const { return FTemporary; }

protected:
    TFailure ShortWriteFailure() override { return FStatus ? WriteFailure() : FStatus.Failure(); }

private:
    std::string FPath;
    std::string FTemporary;
    std::unique_ptr<TFileStream> FFile;
    TStatus FStatus;
};

// Whole-file helpers on top of the streams. WriteWholeFile replaces the file whole or leaves it untouched.
TResult<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path);
TStatus WriteWholeFile(const std::string& path, const void* data, std::size_t size);
inline TStatus WriteWholeFile(const std::string& path, const std::string& text) {
    return WriteWholeFile(path, text.data(), text.size());
}

} // namespace tessary
