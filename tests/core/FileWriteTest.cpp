// Files written whole or not at all: a write that fails part way, or is dropped, leaves the old file as it was and
// no temporary file behind; writers racing for one name never leave a mix.
#include "core/Exceptions.h"
#include "core/Streams.h"

#include "support/TempDir.h"

#include "support/Message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tessary;
using namespace tessary::test;

namespace {
const std::string OldText = "the installer as it was before, which must survive a failed write\r\n";
} // namespace

TEST(WholeFileWrite, ReplacesTheFileAndLeavesOnlyIt) {
    TempDir dir;
    WriteFileText(dir / "out.exe", std::string(100000, 'x'));
    Check(WriteWholeFile(dir / "out.exe", std::string("short")));
    EXPECT_EQ(ReadFileText(dir / "out.exe"), "short");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"out.exe"});
}

TEST(WholeFileWrite, WriteFailingPartWayLeavesTheOldFileAndNoTemporaryFile) {
    // A file size limit makes the system refuse the write after the first bytes, as a full disk would. The limit
    // is set in a child process, which reports the message it got.
    TempDir dir;
    const std::string target = dir / "out.exe";
    WriteFileText(target, OldText);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string message = Message([&] { Check(WriteWholeFile(target, std::string(1 << 20, 'n'))); });
        ssize_t written = ::write(pipeFds[1], message.data(), message.size());
        ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        message.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(message, "Cannot create file \"" + target + "\". " + std::strerror(EFBIG));
    EXPECT_EQ(ReadFileText(target), OldText);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"out.exe"});
}

namespace {
// A source that breaks down after some bytes, as a failing disk or network share would.
class TFailingSource : public TStream {
public:
    explicit TFailingSource(std::int64_t goodBytes) : FGood(goodBytes) {}
    std::int64_t Read(void* buffer, std::int64_t count) override {
        if (FPosition >= FGood) {
            throw EReadError();
        }
        const std::int64_t n = std::min(count, FGood - FPosition);
        std::memset(buffer, 'r', static_cast<std::size_t>(n));
        FPosition += n;
        return n;
    }
    std::int64_t Write(const void*, std::int64_t) override { return 0; }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        FPosition = origin == TSeekOrigin::End ? 10 * FGood + offset : offset;
        return FPosition;
    }

private:
    std::int64_t FGood;
    std::int64_t FPosition = 0;
};
} // namespace

TEST(WholeFileWrite, ReplacingFileDroppedBeforeCommitLeavesNothing) {
    TempDir dir;
    const std::string target = dir / "page.htm";
    WriteFileText(target, OldText);
    EXPECT_EQ(Message([&] {
                  TReplacingFile file(target);
                  Check(file.Status());
                  TFailingSource source(300000);
                  Check(file.CopyFrom(source));
                  Check(file.Commit());
              }),
              "Stream read error");
    EXPECT_EQ(ReadFileText(target), OldText);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"page.htm"});
}

TEST(WholeFileWrite, FailuresNameTheTargetAndTheReason) {
    TempDir dir;
    const std::string missing = dir / "no/such/out.exe";
    EXPECT_EQ(Message([&] { Check(WriteWholeFile(missing, std::string("x"))); }),
              "Cannot create file \"" + missing + "\". " + std::strerror(ENOENT));
    // A folder standing where the file should go: the rename refuses, and the temporary file goes away.
    std::filesystem::create_directory(dir / "taken");
    EXPECT_EQ(Message([&] { Check(WriteWholeFile(dir / "taken", std::string("x"))); }),
              "Cannot create file \"" + dir / "taken" + "\". " + std::strerror(EISDIR));
    EXPECT_EQ(dir.List(), std::vector<std::string>{"taken"});
}

// A replacing file that was never created, or is committed already, takes no bytes: each write says why, none is
// lost without a word.
TEST(WholeFileWrite, WritesToAFileNotCreatedOrCommittedFail) {
    TempDir dir;
    const std::string target = dir / "a.htm";
    TReplacingFile done(target);
    ASSERT_TRUE(done.Status());
    ASSERT_TRUE(done.WriteBuffer("x", 1));
    ASSERT_TRUE(done.Commit());
    for (const TStatus& late : {done.WriteBuffer("y", 1), done.Commit()}) {
        EXPECT_EQ(late.Kind(), TFailureKind::Write);
        EXPECT_EQ(late.Message(), "Stream write error");
    }
    EXPECT_EQ(ReadFileText(target), "x");

    const std::string missing = dir / "no/such/b.htm";
    TReplacingFile never(missing);
    EXPECT_EQ(never.Status().Kind(), TFailureKind::Create);
    EXPECT_EQ(never.Status().Message(), "Cannot create file \"" + missing + "\". " + std::strerror(ENOENT));
    for (const TStatus& refused : {never.WriteBuffer("z", 1), never.Commit()}) {
        EXPECT_EQ(refused.Kind(), TFailureKind::Create);
        EXPECT_EQ(refused.Message(), never.Status().Message());
    }
    EXPECT_EQ(dir.List(), std::vector<std::string>{"a.htm"});
}

TEST(WholeFileWrite, ConcurrentWritersNeverLeaveAMix) {
    TempDir dir;
    const std::string target = dir / "shared.bin";
    const std::string a(1 << 18, 'a'), b(1 << 18, 'b');
    Check(WriteWholeFile(target, a));
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0}, reads{0};
    std::thread reader([&] {
        while (!stop) {
            const std::string now = ReadFileText(target);
            if (now != a && now != b) {
                ++mixed;
            }
            ++reads;
        }
    });
    std::thread writerA([&] {
        for (int i = 0; i < 40; ++i) {
            Check(WriteWholeFile(target, a));
        }
    });
    std::thread writerB([&] {
        for (int i = 0; i < 40; ++i) {
            Check(WriteWholeFile(target, b));
        }
    });
    writerA.join();
    writerB.join();
    stop = true;
    reader.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_GT(reads, 0);
    const std::string last = ReadFileText(target);
    EXPECT_TRUE(last == a || last == b);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"shared.bin"});
}
