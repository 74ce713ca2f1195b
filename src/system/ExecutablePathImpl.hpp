#pragma once

// The platform's realisation; the only line of the portable code that names one.
#include "system/win32/ExecutablePathImpl.hpp"
