// Worker threads and the lock on Windows, where the product's toolchain gives neither std::thread nor std::mutex.
#include "core/WorkerThread.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <mutex>
#include <stdexcept>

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
