/*
 * Owns one TLS index, through which each thread reaches its own slot; freeing it leaves the
 * pointed-to objects alone.
 */
#include "system/win32/ThreadLocalImpl.hpp"

namespace hx::priv
{

ThreadLocalImpl::ThreadLocalImpl() : index(TlsAlloc()) {}

ThreadLocalImpl::~ThreadLocalImpl()
{
    TlsFree(index);
}

void ThreadLocalImpl::setValue(void* value)
{
    TlsSetValue(index, value);
}

void* ThreadLocalImpl::getValue() const
{
    return TlsGetValue(index);
}

} // namespace hx::priv
