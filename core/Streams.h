// A small stream layer: readable, seekable byte streams in memory and on disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessary {

enum class TSeekOrigin { Begin, Current, End };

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

    // All or nothing: throw EReadError / EWriteError when fewer bytes move.
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
    // Copies the whole source, from its first byte, to this stream's position.
    void CopyFrom(TStream& source);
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

class TFileStream : public TStream {
public:
    enum class Mode {
        OpenReadShared, // an existing file, read-only; others may read and write it meanwhile
        Create,         // created or replaced, for writing; no sharing while open
    };

    // Throws EFOpenError / EFCreateError with the path and the system's reason.
    TFileStream(const std::string& path, Mode mode);
    ~TFileStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

    const std::string& FileName() const { return FFileName; }

private:
    struct Handle;
    std::string FFileName;
    std::unique_ptr<Handle> FHandle;
};

// Whole-file helpers on top of the streams.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const void* data, std::size_t size);
inline void WriteWholeFile(const std::string& path, const std::string& text) {
    WriteWholeFile(path, text.data(), text.size());
}

} // namespace tessary
