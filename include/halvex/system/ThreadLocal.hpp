#pragma once

#include <halvex/system/NonCopyable.hpp>

namespace hx
{

namespace priv
{
class ThreadLocalImpl;
}

// One untyped pointer per thread. A thread that has not set the value reads null.
class ThreadLocal : NonCopyable
{
public:
    // The value is set for the constructing thread only.
    explicit ThreadLocal(void* value = nullptr);
    ~ThreadLocal();

    void setValue(void* value);
    void* getValue() const;

private:
    priv::ThreadLocalImpl* impl;
};

} // namespace hx
