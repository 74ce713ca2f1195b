/*
 * Ties a Win32 critical section to the object's lifetime; each lock() needs a matching unlock() on
 * the same thread.
 */
#include "system/win32/MutexImpl.hpp"

namespace hx::priv
{

MutexImpl::MutexImpl()
{
    InitializeCriticalSection(&criticalSection);
}

MutexImpl::~MutexImpl()
{
    DeleteCriticalSection(&criticalSection);
}

void MutexImpl::lock()
{
    EnterCriticalSection(&criticalSection);
}

void MutexImpl::unlock()
{
    LeaveCriticalSection(&criticalSection);
}

} // namespace hx::priv
