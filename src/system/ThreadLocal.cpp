/*
 * Keeps one pointer per thread in a platform slot owned by the object.
 */
#include <halvex/system/ThreadLocal.hpp>

#include "system/ThreadLocalImpl.hpp"

namespace hx
{

ThreadLocal::ThreadLocal(void* value) : impl(new priv::ThreadLocalImpl)
{
    // Reaches the constructing thread's slot only; other threads must set their own value.
    setValue(value);
}

ThreadLocal::~ThreadLocal()
{
    delete impl;
}

void ThreadLocal::setValue(void* value)
{
    impl->setValue(value);
}

void* ThreadLocal::getValue() const
{
    return impl->getValue();
}

} // namespace hx
