#pragma once

#include <halvex/system/Clock.hpp>
#include <halvex/system/DefaultInitAllocator.hpp>
#include <halvex/system/Err.hpp>
#include <halvex/system/ExecutableDirectory.hpp>
#include <halvex/system/InputStream.hpp>
#include <halvex/system/Lock.hpp>
#include <halvex/system/Mutex.hpp>
#include <halvex/system/NonCopyable.hpp>
#include <halvex/system/Sleep.hpp>
#include <halvex/system/String.hpp>
#include <halvex/system/ThreadLocal.hpp>
#include <halvex/system/ThreadLocalPtr.hpp>
#include <halvex/system/Time.hpp>
#include <halvex/system/Vector2.hpp>
#include <halvex/system/Vector3.hpp>
