/*
 * Checks that a thread-local slot holds a separate value for each thread and that its initial
 * value reaches the constructing thread alone. A helper runs a lambda on a second thread and waits
 * for it, so the lambda can write captured locals that the test reads afterwards. Those locals
 * start with a value other than the expected one, so a read that did not happen shows as a
 * failure.
 */
#include <halvex/system/ThreadLocal.hpp>
#include <halvex/system/ThreadLocalPtr.hpp>

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

namespace
{

// Runs work on a new thread and waits for it, for at most five seconds.
bool runOnOtherThread(std::function<void()> work)
{
    auto entry = [](void* parameter) -> DWORD {
        (*static_cast<std::function<void()>*>(parameter))();
        return 0;
    };
    // The thread receives the address of this function's own parameter, so the function has to
    // wait for it before returning.
    HANDLE thread = CreateThread(nullptr, 0, entry, &work, 0, nullptr);
    if (!thread)
        return false;
    const bool finished = WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0;
    if (!finished)
        TerminateThread(thread, 1);
    CloseHandle(thread);
    return finished;
}

TEST(ThreadLocal, ValuesArePerThread)
{
    int mine = 1;
    int theirs = 2;
    hx::ThreadLocal slot(nullptr);
    hx::ThreadLocal other(nullptr);
    EXPECT_EQ(slot.getValue(), nullptr);

    void* seenBefore = &mine;
    void* seenAfter = nullptr;
    ASSERT_TRUE(runOnOtherThread([&] {
        seenBefore = slot.getValue();
        slot.setValue(&theirs);
        seenAfter = slot.getValue();
    }));
    EXPECT_EQ(seenBefore, nullptr);
    EXPECT_EQ(seenAfter, &theirs);
    EXPECT_EQ(slot.getValue(), nullptr) << "a value set on another thread leaked into this one";

    // Setting one slot must leave the second slot of the same thread empty, and a thread started
    // later must still see null.
    slot.setValue(&mine);
    EXPECT_EQ(slot.getValue(), &mine);
    EXPECT_EQ(other.getValue(), nullptr) << "slots share storage";

    void* seenByNewThread = &mine;
    ASSERT_TRUE(runOnOtherThread([&] { seenByNewThread = slot.getValue(); }));
    EXPECT_EQ(seenByNewThread, nullptr);
    EXPECT_EQ(slot.getValue(), &mine);
}

TEST(ThreadLocal, InitialValueOnlyOnConstructingThread)
{
    int initial = 7;
    hx::ThreadLocal slot(&initial);
    EXPECT_EQ(slot.getValue(), &initial);

    void* seen = &initial;
    ASSERT_TRUE(runOnOtherThread([&] { seen = slot.getValue(); }));
    EXPECT_EQ(seen, nullptr);
}

TEST(ThreadLocalPtr, TypedViewOfASlot)
{
    struct Context
    {
        int id;
    };
    Context first{1};
    Context second{2};
    hx::ThreadLocalPtr<Context> current(&first);
    EXPECT_EQ(current.get(), &first);
    EXPECT_EQ(current->id, 1);

    Context* seen = &first;
    // Inside the lambda the wrapper converts to a plain pointer and is then assigned. The
    // assignment touches that thread's value only, so this thread still reaches the first object.
    ASSERT_TRUE(runOnOtherThread([&] {
        seen = current;
        current = &second;
    }));
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ((*current).id, 1);
}

} // namespace
