#pragma once

#include <halvex/system/Clock.hpp>
#include <halvex/system/Err.hpp>
#include <halvex/system/InputStream.hpp>
#include <halvex/system/NonCopyable.hpp>
#include <halvex/system/Sleep.hpp>
#include <halvex/system/Time.hpp>
#include <halvex/system/Vector2.hpp>
#include <halvex/system/Vector3.hpp>
