#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

namespace hx::priv
{

// What a writer is given: 16-bit interleaved samples.
struct SampleData
{
    const std::int16_t* samples;
    std::uint64_t frameCount;
    unsigned int channelCount;
    unsigned int sampleRate;
};

// Writes the samples in the format the name's extension names (.wav, .flac,
// .ogg, in any case); false with the reason otherwise.
bool writeSoundFile(const std::filesystem::path& name, const SampleData& data, std::string& reason);

// The encoders, each writing to an open binary stream.
bool writeWav(std::ostream& out, const SampleData& data, std::string& reason);
bool writeFlac(std::ostream& out, const SampleData& data, std::string& reason);
bool writeVorbis(std::ostream& out, const SampleData& data, std::string& reason);

} // namespace hx::priv
