// Worker threads and the lock on Windows, where the product's toolchain gives neither std::thread nor std::mutex.
#include "core/CompileUnit.h"
#include "core/WorkerThread.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <zlib.h>

#include <mutex>
#include <stdexcept>
#include <vector>

using namespace tessary;

TEST(WorkerThreadWin32, TwoWorkersCountUnderTheLockWithoutLosingAnIncrement) {
    TMutex mutex;
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 200000; ++i) {
            std::lock_guard<TMutex> lock(mutex);
            // A read, a pause of the thread and a write: without the lock the other worker's counts get lost.
            const long seen = counter;
            if (i % 1000 == 0) {
                ::Sleep(0);
            }
            counter = seen + 1;
        }
    };
    {
        TWorkerThread first(work);
        TWorkerThread second(work);
    }
    EXPECT_EQ(counter, 400000);
}

TEST(WorkerThreadWin32, JoinWaitsForTheWorkAndAnEscapingExceptionIsDropped) {
    volatile bool done = false;
    TWorkerThread worker([&] {
        ::Sleep(100);
        done = true;
    });
    worker.Join();
    EXPECT_TRUE(done);
    worker.Join(); // a second wait returns at once

    TWorkerThread failing([] { throw std::runtime_error("not for the caller"); });
    failing.Join();
    SUCCEED();
}

TEST(WorkerThreadWin32, WorkRunsOnAThreadOfItsOwn) {
    DWORD workerThread = 0;
    TWorkerThread([&] { workerThread = ::GetCurrentThreadId(); }).Join();
    EXPECT_NE(workerThread, 0u);
    EXPECT_NE(workerThread, ::GetCurrentThreadId());
}

TEST(WorkerThreadWin32, ASemaphoreHandsEveryTokenToOneWaiterAndWakesThoseThatWait) {
    TSemaphore ready(0), done(0);
    TMutex mutex;
    long taken = 0;
    auto consume = [&] {
        for (int i = 0; i < 500; ++i) {
            ready.Acquire();
            {
                std::lock_guard<TMutex> lock(mutex);
                ++taken;
            }
            done.Release();
        }
    };
    TWorkerThread first(consume);
    TWorkerThread second(consume);
    ::Sleep(50); // both wait before the first token
    for (int i = 0; i < 1000; i += 10) {
        ready.Release(10);
    }
    for (int i = 0; i < 1000; ++i) {
        done.Acquire();
    }
    first.Join();
    second.Join();
    EXPECT_EQ(taken, 1000);
}

TEST(WorkerThreadWin32, ThePackageWritersPipelineGivesTheSameStreamOnAnyNumberOfThreads) {
    // Five blocks and a bit, text and noise, through the reader, the compressing threads and the writer.
    std::vector<std::uint8_t> data((5u << 20) + 7);
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < data.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = (i / 700000) % 2 ? std::uint8_t(seed >> 16) : std::uint8_t("tessary "[i % 8]);
    }
    std::vector<std::vector<std::uint8_t>> streams;
    for (int threads : {1, 2, 4}) {
        TMemoryStream source(data), target;
        TCompressOptions options;
        options.Threads = threads;
        DeflateStream(source, static_cast<std::int64_t>(data.size()), target, options);
        streams.push_back(target.Bytes());
    }
    EXPECT_EQ(streams[1], streams[0]);
    EXPECT_EQ(streams[2], streams[0]);
    std::vector<std::uint8_t> back(data.size() + 1);
    uLongf length = static_cast<uLongf>(back.size());
    ASSERT_EQ(uncompress(back.data(), &length, streams[0].data(), static_cast<uLong>(streams[0].size())), Z_OK);
    back.resize(length);
    EXPECT_TRUE(back == data);
}
