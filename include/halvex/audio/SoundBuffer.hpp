#pragma once

#include <halvex/system/Time.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace hx
{

class InputStream;
class Sound;

// Decoded audio in memory: 16-bit signed samples, channels interleaved, one
// or two channels. Reads WAV (PCM of 8, 16, 24 or 32 bits, float of 32 or 64
// bits, the extensible header among them), FLAC and Ogg Vorbis; writes WAV,
// FLAC and Ogg Vorbis, chosen by the file name's extension.
class SoundBuffer
{
public:
    SoundBuffer();
    SoundBuffer(const SoundBuffer& copy);
    SoundBuffer& operator=(const SoundBuffer& right);
    // Stops every sound that plays this buffer.
    ~SoundBuffer();

    // A failed load writes a message and leaves the buffer as it was. A
    // successful one stops the sounds that play this buffer; they keep it.
    // Narrow names are in the ANSI code page, as the system's narrow file
    // functions read them.
    bool loadFromFile(const std::filesystem::path& filename);
    bool loadFromFile(const std::string& filename);
    bool loadFromFile(const char* filename);
    bool loadFromMemory(const void* data, std::size_t sizeInBytes);
    bool loadFromStream(InputStream& stream);
    // sampleCount counts samples, not frames: a multiple of channelCount.
    bool loadFromSamples(const std::int16_t* samples, std::uint64_t sampleCount, unsigned int channelCount,
                         unsigned int sampleRate);

    // ".wav", ".flac" or ".ogg", in any case.
    bool saveToFile(const std::filesystem::path& filename) const;
    bool saveToFile(const std::string& filename) const;
    bool saveToFile(const char* filename) const;

    // Null when the buffer is empty.
    const std::int16_t* getSamples() const;
    std::uint64_t getSampleCount() const;
    unsigned int getSampleRate() const;
    unsigned int getChannelCount() const;
    Time getDuration() const;

private:
    friend class Sound;

    bool load(InputStream& stream, const std::string& what);
    // Takes decoded samples, stopping the sounds that play the old ones.
    bool assign(std::vector<std::int16_t>&& decoded, unsigned int channelCount, unsigned int sampleRate);
    void attachSound(Sound* sound) const;
    void detachSound(Sound* sound) const;

    std::vector<std::int16_t> samples;
    unsigned int sampleRate;
    unsigned int channelCount;
    mutable std::set<Sound*> sounds;
};

} // namespace hx
