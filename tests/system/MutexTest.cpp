/*
 * Tests the recursive mutex and its scoped lock from a second thread, because the owning thread
 * would always be let in. The helper thread signals an event once it holds the mutex. A short wait
 * on that event that times out shows the mutex is still held, and a long one that succeeds shows
 * it was released.
 */
#include <halvex/system/Lock.hpp>
#include <halvex/system/Mutex.hpp>

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <stdexcept>

namespace
{

// A second thread that locks and unlocks the mutex once. Every wait is bounded,
// so a mutex that never lets it in fails the test instead of hanging the suite.
class Contender
{
public:
    explicit Contender(hx::Mutex& mutex) : mutex(mutex)
    {
        // Manual-reset events stay signalled, so acquired can be queried repeatedly.
        started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        acquired = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread = CreateThread(nullptr, 0, &Contender::run, this, 0, nullptr);
        // Waiting for the thread to run keeps its start-up time out of the 100 ms checks.
        if (thread)
            WaitForSingleObject(started, 5000);
    }

    ~Contender()
    {
        // The thread uses this object's members, so it has to end before the handles are closed.
        if (thread && WaitForSingleObject(thread, 5000) != WAIT_OBJECT_0)
            TerminateThread(thread, 1);
        if (thread)
            CloseHandle(thread);
        CloseHandle(acquired);
        CloseHandle(started);
    }

    Contender(const Contender&) = delete;
    Contender& operator=(const Contender&) = delete;

    bool valid() const { return thread != nullptr; }

    bool acquiredWithin(DWORD milliseconds) const
    {
        return WaitForSingleObject(acquired, milliseconds) == WAIT_OBJECT_0;
    }

private:
    static DWORD WINAPI run(void* parameter)
    {
        Contender& self = *static_cast<Contender*>(parameter);
        SetEvent(self.started);
        self.mutex.lock();
        SetEvent(self.acquired);
        self.mutex.unlock();
        return 0;
    }

    // Held by reference, so the mutex must outlive this object; the tests declare it first.
    hx::Mutex& mutex;
    HANDLE started = nullptr;
    HANDLE acquired = nullptr;
    HANDLE thread = nullptr;
};

TEST(Mutex, RecursiveOnOneThreadAndExclusiveUntilFullyUnlocked)
{
    hx::Mutex mutex;
    mutex.lock();
    mutex.lock(); // must not block: the lock is recursive

    Contender contender(mutex);
    ASSERT_TRUE(contender.valid());
    EXPECT_FALSE(contender.acquiredWithin(100));
    mutex.unlock();
    EXPECT_FALSE(contender.acquiredWithin(100)) << "one unlock released a mutex locked twice";
    mutex.unlock();
    EXPECT_TRUE(contender.acquiredWithin(5000));
}

TEST(Lock, HoldsForItsScopeAndReleasesOnException)
{
    hx::Mutex mutex;
    // Declared outside the try block so that it survives the unwinding and can be queried
    // afterwards.
    std::unique_ptr<Contender> contender;
    try
    {
        hx::Lock outer(mutex);
        {
            hx::Lock inner(mutex);
        }
        // The inner scope's unlock leaves the outer lock held.
        contender = std::make_unique<Contender>(mutex);
        ASSERT_TRUE(contender->valid());
        EXPECT_FALSE(contender->acquiredWithin(100));
        // Unwinding destroys outer, which unlocks the mutex before the handler is entered.
        throw std::runtime_error("leave the region");
    }
    catch (const std::runtime_error&)
    {
    }
    ASSERT_TRUE(contender);
    EXPECT_TRUE(contender->acquiredWithin(5000));
}

} // namespace
