/*
 * Holds decoded 16-bit samples in memory and shares them with the sounds that play them. The file,
 * memory and stream loaders all go through load(), which decodes into a temporary vector; only
 * when that succeeds does assign() stop the attached sounds and swap the contents in. The set of
 * attached sounds is what lets the buffer stop them before a change and reset them on destruction.
 */
#include <halvex/audio/Sound.hpp>
#include <halvex/audio/SoundBuffer.hpp>

#include "audio/FileInputStream.hpp"
#include "audio/MemoryInputStream.hpp"
#include "audio/SampleTime.hpp"
#include "audio/SoundFileReader.hpp"
#include "audio/SoundFileWriter.hpp"

#include "system/FileName.hpp"

#include <halvex/system/Err.hpp>
#include <halvex/system/InputStream.hpp>

#include <limits>

namespace hx
{
namespace
{

// The constant false lets callers report and return in one statement.
bool fail(const std::string& what, const std::string& reason)
{
    err() << "Failed to load sound " << what << ". Reason: " << reason << std::endl;
    return false;
}

// Decodes the whole of stream; what names the source in the message.
bool decode(InputStream& stream, const std::string& what, std::vector<std::int16_t>& samples,
            priv::SoundFileReader::Info& info)
{
    std::string reason;
    std::unique_ptr<priv::SoundFileReader> reader = priv::SoundFileReader::open(stream, reason);
    if (!reader)
        return fail(what, reason);
    if (!reader->readAll(samples))
        return fail(what, reader->getError());
    info = reader->getInfo();
    return true;
}

} // namespace

SoundBuffer::SoundBuffer() : sampleRate(0), channelCount(0) {}

// The set of attached sounds is not copied: they go on playing the original.
SoundBuffer::SoundBuffer(const SoundBuffer& copy)
    : samples(copy.samples), sampleRate(copy.sampleRate), channelCount(copy.channelCount)
{
}

SoundBuffer& SoundBuffer::operator=(const SoundBuffer& right)
{
    if (this != &right)
    {
        // Copied before assign() stops anything. Sounds attached to this buffer stay attached and
        // read the new samples at their next play().
        std::vector<std::int16_t> copied = right.samples;
        assign(std::move(copied), right.channelCount, right.sampleRate);
    }
    return *this;
}

SoundBuffer::~SoundBuffer()
{
    // Each sound detaches itself, so walk a copy.
    const std::set<Sound*> attached = sounds;
    for (Sound* sound : attached)
        sound->resetBuffer();
}

bool SoundBuffer::loadFromFile(const std::filesystem::path& filename)
{
    priv::FileInputStream file;
    const std::string what = "file \"" + priv::fileNameToUtf8(filename) + "\"";
    if (!file.open(filename))
        return fail(what, "Unable to open file");
    return load(file, what);
}

bool SoundBuffer::loadFromFile(const std::string& filename)
{
    // c_str() selects the const char* overload; passing the string itself would call this function
    // again without end.
    return loadFromFile(filename.c_str());
}

bool SoundBuffer::loadFromFile(const char* filename)
{
    return loadFromFile(priv::ansiFileName(filename));
}

bool SoundBuffer::loadFromMemory(const void* data, std::size_t sizeInBytes)
{
    if (!data || sizeInBytes == 0)
        return fail("from memory", "No data provided");
    priv::MemoryInputStream memory(data, sizeInBytes);
    return load(memory, "from memory");
}

bool SoundBuffer::loadFromStream(InputStream& stream)
{
    return load(stream, "from stream");
}

bool SoundBuffer::load(InputStream& stream, const std::string& what)
{
    // A failed decode leaves the current samples, and the sounds playing them, untouched.
    std::vector<std::int16_t> decoded;
    priv::SoundFileReader::Info info;
    if (!decode(stream, what, decoded, info))
        return false;
    return assign(std::move(decoded), info.channelCount, info.sampleRate);
}

bool SoundBuffer::loadFromSamples(const std::int16_t* data, std::uint64_t sampleCount, unsigned int channels,
                                  unsigned int rate)
{
    // sampleCount counts samples over all channels, so it must divide evenly: 3 samples in stereo
    // are refused. The upper limit keeps the size in bytes, two per sample, within size_t.
    if (!data || sampleCount == 0 || channels < 1 || channels > 2 || rate == 0 ||
        sampleCount % channels != 0 || sampleCount > std::numeric_limits<std::size_t>::max() / 2)
        return fail("from samples", "Invalid samples, channel count (1 or 2) or sample rate");
    // Copying first also allows data to point into this buffer's own samples, which assign()
    // replaces.
    std::vector<std::int16_t> copied(data, data + sampleCount);
    return assign(std::move(copied), channels, rate);
}

bool SoundBuffer::saveToFile(const std::filesystem::path& filename) const
{
    std::string reason;
    // A buffer that was never loaded has a channel count of 0, hence the guard on the division.
    const priv::SampleData data{samples.data(), channelCount ? samples.size() / channelCount : 0,
                                channelCount, sampleRate};
    if (samples.empty())
        reason = "The buffer is empty";
    else if (priv::writeSoundFile(filename, data, reason))
        return true;
    err() << "Failed to save sound file \"" << priv::fileNameToUtf8(filename) << "\". Reason: " << reason
          << std::endl;
    return false;
}

bool SoundBuffer::saveToFile(const std::string& filename) const
{
    return saveToFile(filename.c_str());
}

bool SoundBuffer::saveToFile(const char* filename) const
{
    return saveToFile(priv::ansiFileName(filename));
}

const std::int16_t* SoundBuffer::getSamples() const
{
    // data() on an empty vector may return a non-null pointer, so null is returned explicitly.
    return samples.empty() ? nullptr : samples.data();
}

std::uint64_t SoundBuffer::getSampleCount() const
{
    return samples.size();
}

unsigned int SoundBuffer::getSampleRate() const
{
    return sampleRate;
}

unsigned int SoundBuffer::getChannelCount() const
{
    return channelCount;
}

Time SoundBuffer::getDuration() const
{
    if (channelCount == 0)
        return Time::Zero;
    // Frames, not samples, give the duration: 88200 stereo samples at 44100 are 44100 frames, or
    // one second.
    return priv::frameToTime(samples.size() / channelCount, sampleRate);
}

// Takes values its callers have checked. Sound::stop() leaves the set of sounds alone, so the loop
// can walk it directly, unlike the destructor's.
bool SoundBuffer::assign(std::vector<std::int16_t>&& decoded, unsigned int channels, unsigned int rate)
{
    // The sounds stop before the samples they read go away.
    for (Sound* sound : sounds)
        sound->stop();
    samples = std::move(decoded);
    channelCount = channels;
    sampleRate = rate;
    return true;
}

// Const because sounds hold a const buffer. Adding a sound twice has no further effect, as the
// container is a set.
void SoundBuffer::attachSound(Sound* sound) const
{
    sounds.insert(sound);
}

void SoundBuffer::detachSound(Sound* sound) const
{
    sounds.erase(sound);
}

} // namespace hx
