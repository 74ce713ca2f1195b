#pragma once

#include <halvex/system/NonCopyable.hpp>

namespace hx
{

namespace priv
{
class MutexImpl;
}

// Recursive mutual exclusion: the holding thread may lock again and must unlock
// as many times; other threads block until it has unlocked completely.
class Mutex : NonCopyable
{
public:
    Mutex();
    ~Mutex();

    void lock();
    void unlock();

private:
    priv::MutexImpl* impl;
};

} // namespace hx
