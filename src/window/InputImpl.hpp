#pragma once

// The platform's realisation; the only line of the portable code that names one.
#include "window/win32/InputImpl.hpp"
