// Decodes arbitrary bytes from memory as WAV, FLAC or Ogg Vorbis: whole, as a
// sound buffer does, and in chunks with seeks, as streamed music does.
#include <halvex/audio/SoundBuffer.hpp>

#include "audio/MemoryInputStream.hpp"
#include "audio/SoundFileReader.hpp"
#include "fuzz/FuzzSupport.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silenceErrors();
    // A few bytes may decode to a great many samples (a FLAC frame of one
    // constant value); 2^22 frames keeps every run inside the memory limit.
    hx::priv::SoundFileReader::setMaximumFrames(1u << 22);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    hx::SoundBuffer buffer;
    if (buffer.loadFromMemory(data, size))
    {
        const unsigned int channels = buffer.getChannelCount();
        FUZZ_CHECK(channels == 1 || channels == 2);
        FUZZ_CHECK(buffer.getSampleRate() > 0);
        FUZZ_CHECK(buffer.getSampleCount() > 0 && buffer.getSampleCount() % channels == 0);
        volatile std::int16_t sink =
            buffer.getSamples()[0] ^ buffer.getSamples()[buffer.getSampleCount() - 1];
        (void)sink;
    }
    else
    {
        FUZZ_CHECK(buffer.getSampleCount() == 0 && buffer.getSamples() == nullptr);
    }

    hx::priv::MemoryInputStream stream(data, size);
    std::string reason;
    const auto reader = hx::priv::SoundFileReader::open(stream, reason);
    if (!reader)
        return 0;
    const hx::priv::SoundFileReader::Info info = reader->getInfo();
    std::vector<std::int16_t> chunk(1000 * info.channelCount);
    std::uint64_t total = 0;
    for (int i = 0; i < 8; ++i)
    {
        const std::uint64_t n = reader->read(chunk.data(), 1000);
        FUZZ_CHECK(n <= 1000);
        total += n;
        if (n == 0)
            break;
    }
    for (std::uint64_t target : {info.frameCount / 2, info.frameCount + 10, std::uint64_t(0)})
    {
        reader->seek(target);
        FUZZ_CHECK(reader->read(chunk.data(), 1000) <= 1000);
    }
    (void)total;
    return 0;
}
