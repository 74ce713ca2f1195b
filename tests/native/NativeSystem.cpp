// The system module's Win32 parts that the portable audio code uses, for the
// native build: a recursive mutex and sleep.
#include <halvex/system/Mutex.hpp>
#include <halvex/system/Sleep.hpp>

#include <chrono>
#include <mutex>
#include <thread>

namespace hx
{
namespace priv
{
class MutexImpl
{
public:
    std::recursive_mutex mutex;
};
} // namespace priv

Mutex::Mutex() : impl(new priv::MutexImpl) {}

Mutex::~Mutex()
{
    delete impl;
}

void Mutex::lock()
{
    impl->mutex.lock();
}

void Mutex::unlock()
{
    impl->mutex.unlock();
}

void sleep(Time duration)
{
    if (duration >= Time::Zero)
        std::this_thread::sleep_for(std::chrono::microseconds(duration.asMicroseconds()));
}

} // namespace hx
