/*
 * Forwards locking to a heap-allocated platform mutex that lives as long as its owner.
 */
#include <halvex/system/Mutex.hpp>

#include "system/MutexImpl.hpp"

namespace hx
{

Mutex::Mutex() : impl(new priv::MutexImpl) {}

Mutex::~Mutex()
{
    delete impl;
}

void Mutex::lock()
{
    impl->lock();
}

void Mutex::unlock()
{
    impl->unlock();
}

} // namespace hx
