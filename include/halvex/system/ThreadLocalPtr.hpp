#pragma once

#include <halvex/system/ThreadLocal.hpp>

namespace hx
{

// A thread-local slot read and written as a T*.
template <typename T>
class ThreadLocalPtr : private ThreadLocal
{
public:
    explicit ThreadLocalPtr(T* value = nullptr) : ThreadLocal(value) {}

    T& operator*() const { return *get(); }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }

    ThreadLocalPtr& operator=(T* value)
    {
        setValue(value);
        return *this;
    }

    T* get() const { return static_cast<T*>(getValue()); }
};

} // namespace hx
