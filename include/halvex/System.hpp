#pragma once

#include <halvex/system/Clock.hpp>
#include <halvex/system/Sleep.hpp>
#include <halvex/system/Time.hpp>
