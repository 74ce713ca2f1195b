#pragma once

namespace hx::priv
{

// Replaces the driver's count of combined texture units (0 restores it), so
// the unit bookkeeping can be exercised with a small limit.
void setShaderTextureUnitLimit(int units);

} // namespace hx::priv
