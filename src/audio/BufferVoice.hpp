#pragma once

#include "audio/Voice.hpp"

#include <cstdint>

namespace hx::priv
{

// A voice over a sound buffer's samples, which the buffer keeps valid while
// the voice is listed (it stops its sounds before it changes).
class BufferVoice : public Voice
{
public:
    void fetch(float* out, std::int64_t first, std::size_t count) const override;
    std::uint64_t available(std::uint64_t from, bool& ends) const override;
    void wrapPosition() override;

    const std::int16_t* samples = nullptr;
    std::uint64_t frameCount = 0;
    bool loop = false;
};

} // namespace hx::priv
