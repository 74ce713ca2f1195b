#pragma once

#include <halvex/system/NonCopyable.hpp>

namespace hx
{

class Mutex;

// Holds a mutex locked from construction to the end of the enclosing scope,
// also when the scope is left by an exception.
class Lock : NonCopyable
{
public:
    explicit Lock(Mutex& mutex);
    ~Lock();

private:
    Mutex& mutex;
};

} // namespace hx
