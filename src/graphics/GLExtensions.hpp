#pragma once

namespace hx::priv
{

// Runs the extension loader once per process, on the context current at the
// first call, and warns when OpenGL 1.1 is not available.
void ensureExtensionsInit();

} // namespace hx::priv
