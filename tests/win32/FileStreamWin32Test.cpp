// TFileStream on Windows: what other handles may do while a stream has a file open, and the error texts.
#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/Streams.h"

#include "Win32TestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <numeric>

using namespace tessary;
using tessary::test::SystemText;
using tessary::test::TScratchFolder;

namespace {
// Another process's view of the file, as far as sharing goes: a second, independent handle.
TFileHandle OpenOther(const std::string& path, DWORD access, DWORD share) {
    // OPEN_EXISTING keeps the probe from creating anything, so a refused open and a missing path
    // both come back as a handle that is not Valid.
    return TFileHandle(
        ::CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Built from the byte range rather than from a C string, so a zero byte in the file does not cut
// the text short. A failed read leaves through Check as an exception, which fails the calling
// test.
std::string ReadAll(const std::string& path) {
    const auto bytes = Check(ReadWholeFile(path));
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

// Windows checks sharing in both directions: the newcomer's access against the share mode of the
// handles already open, and the newcomer's share mode against the access they hold. The stream
// stays open throughout, so each open here tests both halves.
TEST(FileStreamWin32, SharedReaderLetsOthersReadAndWrite) {
    TScratchFolder scratch;
    const std::string path = scratch.File("installer.exe", "0123456789");
    TFileStream stream(path, TFileStream::Mode::OpenReadShared);
    Check(stream.Status());

    // The last case is the strict one: it does not share writing, so it can succeed only if the
    // stream itself holds no write access.
    struct Case {
        const char* what;
        DWORD access;
        DWORD share;
    } cases[] = {
        {"reader sharing all", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE},
        {"writer sharing all", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
        {"reader-writer sharing reading only", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(OpenOther(path, c.access, c.share).Valid()) << c.what << ": " << SystemText(::GetLastError());
    }

    // A second reader of the same kind, as when two installers from one file start at once.
    TFileStream second(path, TFileStream::Mode::OpenReadShared);
    Check(second.Status());

    // What another handle writes meanwhile is what this one reads.
    {
        // FILE_SHARE_READ is required here because the stream already holds read access; without
        // it this open would be refused. The inner block ends the writer's life before the stream
        // reads.
        TFileHandle writer = OpenOther(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(writer.Valid());
        DWORD n = 0;
        // A new handle starts at offset 0, so the two bytes replace "01" and leave the length at
        // 10.
        ASSERT_TRUE(::WriteFile(writer.Get(), "AB", 2, &n, nullptr));
    }
    char buffer[4] = {};
    Check(stream.ReadBuffer(buffer, 4));
    // The stream had not read anything before, so it starts at offset 0: "0123456789" has become
    // "AB23456789", and its first four bytes are "AB23".
    EXPECT_EQ(std::string(buffer, 4), "AB23");
}

TEST(FileStreamWin32, SharedReaderStillKeepsOutWhoeverDeniesReading) {
    TScratchFolder scratch;
    const std::string path = scratch.File("installer.exe");
    TFileStream stream(path, TFileStream::Mode::OpenReadShared);
    Check(stream.Status());
    // Share mode 0 denies reading to others while the stream is already reading, so the newcomer
    // is the one turned away.
    EXPECT_FALSE(OpenOther(path, GENERIC_READ, 0).Valid());
    // Read straight after the refused open, because a later system call may replace the thread's
    // last error.
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Writing as such is allowed beside the stream, as the test above shows. This open fails
    // because its share mode leaves out FILE_SHARE_READ.
    EXPECT_FALSE(OpenOther(path, GENERIC_WRITE, FILE_SHARE_WRITE).Valid());
}

TEST(FileStreamWin32, CreatedFileIsNobodyElsesWhileOpen) {
    TScratchFolder scratch;
    const std::string path = scratch / "page.htm";
    {
        TFileStream stream(path, TFileStream::Mode::Create);
        Check(stream.Status());
        Check(stream.WriteBuffer("<HTML>", 6));
        // The probes share everything, so a refusal can come only from the share mode of the
        // creating stream, not from their own demands.
        const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        EXPECT_FALSE(OpenOther(path, GENERIC_READ, all).Valid());
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(OpenOther(path, GENERIC_WRITE, all).Valid());
        // Deleting by name needs delete sharing from the handles already open, which the creating
        // stream does not give.
        EXPECT_FALSE(::DeleteFileA(path.c_str()));

        // Our own reader is refused the same way, with the system's reason in the message.
        try {
            TFileStream reader(path, TFileStream::Mode::OpenReadShared);
            Check(reader.Status());
            ADD_FAILURE() << "a second open of a file being created succeeded";
        } catch (const EFOpenError& e) {
            // The path stands in quotes, followed by a full stop, a space and the system's text
            // for the sharing violation. An exception of another type would pass this handler and
            // fail the test.
            EXPECT_EQ(e.Message(), "Cannot open file \"" + path + "\". " + SystemText(ERROR_SHARING_VIOLATION));
        }
    }
    // Closed with the stream: free for everyone again.
    EXPECT_TRUE(OpenOther(path, GENERIC_READ, 0).Valid());
    EXPECT_EQ(ReadAll(path), "<HTML>");
}

TEST(FileStreamWin32, CreateReplacesTheWholeFile) {
    TScratchFolder scratch;
    const std::string path = scratch.File("Wallpaper.swf", "an older and much longer movie");
    // Without truncation the old tail would survive and the file would read "FWSolder and much
    // longer movie".
    Check(WriteWholeFile(path, "FWS"));
    EXPECT_EQ(ReadAll(path), "FWS");
    // Writing no bytes must still empty the file, so truncation may not depend on there being data
    // to write.
    Check(WriteWholeFile(path, ""));
    EXPECT_EQ(ReadAll(path), "");
}

TEST(FileStreamWin32, OpenAndCreateFailuresNameFileAndReason) {
    TScratchFolder scratch;
    const std::string missing = scratch / "missing.exe";
    // The parent folder is never made, which is why the system answers "path not found" here and
    // "file not found" for the missing file in an existing folder.
    const std::string noFolder = scratch / "No Folder\\page.htm";
    const std::string aFolder = scratch.Folder("A Folder");
    struct Case {
        const char* what;
        std::string path;
        TFileStream::Mode mode;
        std::string expected;
    } cases[] = {
        {"missing file", missing, TFileStream::Mode::OpenReadShared,
         "Cannot open file \"" + missing + "\". " + SystemText(ERROR_FILE_NOT_FOUND)},
        {"missing folder", noFolder, TFileStream::Mode::Create,
         "Cannot create file \"" + noFolder + "\". " + SystemText(ERROR_PATH_NOT_FOUND)},
        {"a folder in the way", aFolder, TFileStream::Mode::Create,
         "Cannot create file \"" + aFolder + "\". " + SystemText(ERROR_ACCESS_DENIED)},
    };
    for (const auto& c : cases) {
        try {
            TFileStream stream(c.path, c.mode);
            Check(stream.Status());
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.expected) << c.what;
            // The expected text comes from SystemText as well, so a line break left on both sides
            // would pass the comparison above. This check rules it out separately.
            EXPECT_NE(e.Message().back(), '\n') << c.what;
        }
    }
    // The reason really is the system's text, not an empty one.
    EXPECT_FALSE(SystemText(ERROR_FILE_NOT_FOUND).empty());
}

TEST(FileStreamWin32, SizeSeekAndLargeReadWrite) {
    TScratchFolder scratch;
    const std::string path = scratch / "Wallpaper.flv";
    // 3 MiB and 7 bytes, 3145735 in all, so the length is not a multiple of a round block size.
    std::vector<std::uint8_t> data(3 * 1024 * 1024 + 7);
    // The counter is a byte and wraps after 255, so the byte at index i holds i modulo 256.
    std::iota(data.begin(), data.end(), std::uint8_t{0});
    Check(WriteWholeFile(path, data.data(), data.size()));

    TFileStream stream(path, TFileStream::Mode::OpenReadShared);
    Check(stream.Status());
    EXPECT_EQ(stream.Size(), static_cast<std::int64_t>(data.size()));
    // Seek returns the new position counted from the start: 3145735 - 7 = 3145728.
    EXPECT_EQ(stream.Seek(-7, TSeekOrigin::End), static_cast<std::int64_t>(data.size() - 7));
    std::uint8_t tail[16] = {};
    EXPECT_EQ(stream.Read(tail, sizeof tail), 7); // short read at the end, no error
    EXPECT_EQ(tail[0], data[data.size() - 7]);
    EXPECT_EQ(stream.Read(tail, 1), 0);
    // Read reports the end by returning fewer bytes, while ReadBuffer must fill the whole request
    // and so gives an error for even one byte here.
    EXPECT_THROW(Check(stream.ReadBuffer(tail, 1)), EReadError);
    stream.SetPosition(0);
    EXPECT_EQ(Check(ReadWholeFile(path)), data);
}

TEST(FileSystemWin32, FilesAndFolders) {
    TScratchFolder scratch;
    const std::string file = scratch.File("a.txt");
    const std::string folder = scratch / "Zizid Averovozos";
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_TRUE(CreateDir(folder));
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(CreateDir(folder)) << "it exists already";
    // The parent "x" does not exist, and CreateDir does not make it on the way.
    EXPECT_FALSE(CreateDir(scratch / "x\\y")) << "one level only";
    EXPECT_TRUE(RemoveFile(file));
    EXPECT_FALSE(RemoveFile(file));
    EXPECT_FALSE(FileExists(file));
}

TEST(FileSystemWin32, ProgramFolderHoldsThisProgram) {
    // One element more than the size passed to the call, and zeroed, so the text is terminated
    // even when the path fills MAX_PATH.
    char self[MAX_PATH + 1] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(self).rfind(folder, 0), 0u);
    // No backslash may follow the prefix, which makes it the program's own folder and not a
    // parent: for C:\T\a.exe it must be C:\T\, not C:\.
    EXPECT_EQ(std::string(self).find('\\', folder.size()), std::string::npos);
}
