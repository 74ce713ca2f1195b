/*
 * Holds the mutex for the object's lifetime, so leaving the scope releases it.
 */
#include <halvex/system/Lock.hpp>
#include <halvex/system/Mutex.hpp>

namespace hx
{

Lock::Lock(Mutex& mutex) : mutex(mutex)
{
    mutex.lock();
}

Lock::~Lock()
{
    mutex.unlock();
}

} // namespace hx
