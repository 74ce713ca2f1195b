#pragma once

#include <halvex/system/NonCopyable.hpp>

#include <windows.h>

namespace hx::priv
{

// A thread-local-storage index. If TlsAlloc fails the index is
// TLS_OUT_OF_INDEXES, on which TlsGetValue reads null and TlsSetValue does nothing.
class ThreadLocalImpl : NonCopyable
{
public:
    ThreadLocalImpl();
    ~ThreadLocalImpl();

    void setValue(void* value);
    void* getValue() const;

private:
    DWORD index;
};

} // namespace hx::priv
