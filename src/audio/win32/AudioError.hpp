#pragma once

#include <string>

namespace hx::priv
{

// The system's text for an HRESULT, as UTF-8, followed by the code in hex,
// so that audio errors without a text (AUDCLNT_E_...) can still be told apart.
std::string describeAudioError(long result);

} // namespace hx::priv
