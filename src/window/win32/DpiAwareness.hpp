#pragma once

namespace hx::priv
{

// Asks Windows for real pixels instead of scaled ones. A window keeps the
// awareness that was in force when it was made, so this runs before the library
// makes any window of its own; the first call does the work.
void setProcessDpiAware();

// Test hook: whether setProcessDpiAware has run; a window made before then may
// be scaled.
bool wasProcessDpiAwareRequested();

} // namespace hx::priv
