#pragma once

#include <halvex/system/NonCopyable.hpp>

#include <windows.h>

namespace hx::priv
{

// A critical section: recursive for its owning thread by nature.
class MutexImpl : NonCopyable
{
public:
    MutexImpl();
    ~MutexImpl();

    void lock();
    void unlock();

private:
    CRITICAL_SECTION criticalSection;
};

} // namespace hx::priv
