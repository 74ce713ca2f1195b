// Audio: the mixer against a bare loop of the same arithmetic, loading a
// sound buffer against the bare decoder calls, and the audio thread's share
// of one processor while sixteen voices play.
//
// Mixing: 64 looping voices (half mono, placed in space, half stereo) at
// 44.1 kHz, pitches 0.97 to 1.03, so every voice goes through the windowed
// sinc; 10 ms blocks of 48 kHz stereo. The reference does the same per voice
// and block: the gains, the 16-bit to float conversion of the span the kernel
// reaches, the same kernel table with the same interpolation, the sum and the
// clip; it skips the locks, the voice objects and the list.
// Decoding: 20 s of stereo at 48 kHz from memory, Ogg Vorbis and FLAC;
// the reference calls libvorbisfile and libFLAC as a minimal loader would,
// into a growing vector of 16-bit samples.
// Thread: sixteen voices through the real device; the audio thread's CPU time
// (GetThreadTimes) over the audio seconds the device took (the capture file's
// growth), which is its share of one processor in real-time playback.
#include <halvex/audio/Sound.hpp>
#include <halvex/audio/SoundBuffer.hpp>
#include <halvex/system/Sleep.hpp>

#include "BenchSupport.hpp"
#include "audio/AudioDevice.hpp"
#include "audio/BufferVoice.hpp"
#include "audio/Mixer.hpp"
#include "audio/Resampler.hpp"

#include <FLAC/stream_decoder.h>
#include <vorbis/vorbisfile.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using hx::priv::Resampler;

// position and step are 32.32 fixed point: the high 32 bits count source frames, the low 32 bits
// hold the fraction between two frames. A step of 1 << 31 would advance half a source frame per
// output frame.
struct BareVoice
{
    // Borrowed, interleaved samples; the vector they point into must outlive the voice.
    const std::int16_t* samples;
    // Counted per channel, so a stereo voice has twice as many samples. It must not be zero,
    // because block() takes remainders by it.
    std::uint64_t frames;
    unsigned int channels;
    std::uint64_t position;
    std::uint64_t step;
    hx::priv::SourceParams params;
};

// The reference mixer: one block of all voices, nothing else.
struct BareMixer
{
    // One half of the symmetric kernel, Phases entries per source frame of distance, computed once
    // at scale 1. block() stretches it through tableStep instead of building a table per scale.
    std::vector<float> table;
    // Scratch space kept between voices and blocks, so that resize() stops allocating once the
    // largest span has been seen.
    std::vector<float> source;
    std::vector<float> voiceOut;
    hx::priv::ListenerState listener;

    BareMixer() : table(Resampler::HalfWidth * Resampler::Phases + 2, 0.f)
    {
        for (int i = 0; i <= Resampler::HalfWidth * Resampler::Phases; ++i)
            table[i] = static_cast<float>(Resampler::kernel(static_cast<double>(i) / Resampler::Phases, 1.0));
    }

    // Overwrites out with interleaved stereo and advances every voice, so consecutive calls
    // continue the sound. frames must be at least 1, as the last position is computed from frames
    // - 1.
    void block(std::vector<BareVoice>& voices, float* out, std::size_t frames)
    {
        std::fill(out, out + frames * 2, 0.f);
        for (BareVoice& v : voices)
        {
            const hx::priv::Gains gains = hx::priv::computeGains(v.params, v.channels, listener);
            const double scale = Resampler::scaleFor(v.step);
            const int reach = Resampler::reachFor(scale);
            const std::int64_t centre = static_cast<std::int64_t>(v.position >> 32);
            // The source frame under the last output frame. With 480 frames and a step of 0.91875
            // from position 0, 479 * 0.91875 = 440.08, so last is 440.
            const std::int64_t last = static_cast<std::int64_t>((v.position + (frames - 1) * v.step) >> 32);
            // The kernel covers frames c - reach + 1 to c + reach around each position c. The span
            // therefore runs from the first position's leftmost tap to the last one's rightmost:
            // with centre 0, last 440 and a reach of 8, from -7 to 448, which is 456 frames.
            const std::int64_t first = centre - reach + 1;
            const std::size_t span = static_cast<std::size_t>(last - centre) + 2 * reach;
            source.resize(span * v.channels);
            const std::int64_t n = static_cast<std::int64_t>(v.frames);
            // The remainder of a negative number is negative in C++, so n is added before the
            // second remainder. For n = 44100, first = -7 becomes 44093, the tail of the previous
            // loop pass.
            std::int64_t at = (first % n + n) % n;
            // Wrapping by comparison spares a division per frame and still works when the span is
            // longer than the whole sound.
            for (std::size_t i = 0; i < span; ++i, at = at + 1 == n ? 0 : at + 1)
                for (unsigned int c = 0; c < v.channels; ++c)
                    source[i * v.channels + c] = v.samples[at * v.channels + c] * (1.f / 32768.f);
            voiceOut.resize(frames * v.channels);
            // Turns a distance in source frames into a distance in table entries. A larger scale
            // widens the kernel over more taps, and the factor 1 / scale in gain keeps the level
            // the same.
            const float tableStep = static_cast<float>(Resampler::Phases / scale);
            const float gain = static_cast<float>(1.0 / scale);
            const float limit = static_cast<float>(Resampler::HalfWidth * Resampler::Phases);
            std::uint64_t position = v.position;
            for (std::size_t i = 0; i < frames; ++i, position += v.step)
            {
                const std::int64_t c = static_cast<std::int64_t>(position >> 32);
                // Dividing the low 32 bits by 2^32 gives the offset from frame c towards frame c +
                // 1.
                const float fraction = static_cast<float>(position & 0xFFFFFFFFu) * (1.f / 4294967296.f);
                // The leftmost tap of this output frame; as first is centre - reach + 1, the
                // offset comes to c - centre frames into source.
                const float* frame = source.data() + (c - reach + 1 - first) * v.channels;
                float left = 0.f, right = 0.f;
                for (int k = -reach + 1; k <= reach; ++k, frame += v.channels)
                {
                    const float u = std::fabs(static_cast<float>(k) - fraction) * tableStep;
                    // reach is a whole number of frames, so the outer taps can lie past the
                    // kernel's edge. Skipping them also keeps index + 1 within the filled part of
                    // the table.
                    if (u >= limit)
                        continue;
                    const int index = static_cast<int>(u);
                    const float a = u - static_cast<float>(index);
                    // Linear interpolation between neighbouring entries: u = 10.25 takes three
                    // quarters of entry 10 and one quarter of entry 11.
                    const float w = table[index] + a * (table[index + 1] - table[index]);
                    left += w * frame[0];
                    if (v.channels > 1)
                        right += w * frame[1];
                }
                voiceOut[i * v.channels] = left * gain;
                if (v.channels > 1)
                    voiceOut[i * v.channels + 1] = right * gain;
            }
            for (std::size_t i = 0; i < frames; ++i)
            {
                // Added, not assigned, since the voices share out. For mono, channels - 1 is 0, so
                // both sides read the same sample and differ only in gain; for stereo the right
                // side reads the second one.
                out[i * 2] += voiceOut[i * v.channels] * gains.left;
                out[i * 2 + 1] += voiceOut[i * v.channels + v.channels - 1] * gains.right;
            }
            v.position = position;
            // Only the whole frames are wrapped. The fraction is kept, so the loop joins without a
            // jump in phase: frame 44200 of 44100 goes on at frame 100.
            if ((v.position >> 32) >= v.frames)
                v.position = (((v.position >> 32) % v.frames) << 32) | (v.position & 0xFFFFFFFFu);
        }
        // Clipped after all voices are summed, so that loud voices of opposite sign can still
        // cancel.
        for (std::size_t i = 0; i < frames * 2; ++i)
            out[i] = std::clamp(out[i], -1.f, 1.f);
    }
};

// Interleaved test sound, a 440 Hz tone with a little noise, the same for the same seed on every
// run. The peak is 0.3 + 0.025 of full scale, about 10649, so the conversion to 16 bits cannot
// overflow.
std::vector<std::int16_t> signal(std::size_t frames, unsigned int channels, unsigned int rate,
                                 std::uint32_t seed)
{
    std::vector<std::int16_t> samples(frames * channels);
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        // The unsigned product wraps at 32 bits by design. The noise uses the upper 16 bits, as
        // the low bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        // i / channels is an integer division giving the frame number, so all channels carry the
        // same tone while their noise differs.
        const double tone = 0.3 * std::sin(2 * 3.14159265 * 440 * static_cast<double>(i / channels) / rate);
        samples[i] = static_cast<std::int16_t>((tone + ((seed >> 16) / 65536.0 - 0.5) * 0.05) * 32767);
    }
    return samples;
}

// Builds the same 64 voices for the mixer and for the reference, checks one block, then returns
// the median time ratio.
double mixRatio()
{
    const int voiceCount = 64;
    // Both sides keep raw pointers into these vectors. Growth of the outer vector moves the inner
    // ones without moving their samples, and data is declared first so that it is destroyed last.
    std::vector<std::vector<std::int16_t>> data;
    std::vector<BareVoice> bare;
    std::vector<std::shared_ptr<hx::priv::BufferVoice>> voices;
    hx::priv::Mixer mixer;
    for (int i = 0; i < voiceCount; ++i)
    {
        const unsigned int channels = i % 2 ? 2 : 1;
        data.push_back(signal(44100, channels, 44100, i + 1));
        hx::priv::SourceParams params;
        // Played from 44.1 kHz into 48 kHz, these pitches advance about 0.891 to 0.945 source
        // frames per output frame, so no voice falls on whole frames throughout.
        params.pitch = 0.97f + 0.06f * i / voiceCount;
        // Points on a circle of radius 4 around the origin, 0.7 radians apart.
        params.position = hx::Vector3f(std::sin(i * 0.7f) * 4, 0, std::cos(i * 0.7f) * 4);
        params.volume = 10;
        bare.push_back(
            {data.back().data(), 44100, channels, 0, hx::priv::stepFor(params.pitch, 44100, 48000), params});
        auto voice = std::make_shared<hx::priv::BufferVoice>();
        voice->samples = data.back().data();
        voice->frameCount = 44100;
        voice->channelCount = channels;
        voice->sampleRate = 44100;
        voice->loop = true;
        voice->params = params;
        mixer.list(voice);
        voices.push_back(voice);
    }
    BareMixer reference;
    // 480 frames of two channels, 10 ms at 48 kHz.
    std::vector<float> out(480 * 2), check(480 * 2);
    // Both sides must compute the same samples, or the comparison means nothing.
    mixer.render(out.data(), 480, 2, 48000);
    reference.block(bare, check.data(), 480);
    // The comparison is exact, so a change in the order of the float operations on either side can
    // trigger the warning. The measurement continues all the same.
    if (out != check)
        std::printf("warning: the reference mixes different samples\n");

    const int blocks = 200;
    std::vector<double> ratios;
    for (int repetition = 0; repetition < 9; ++repetition)
    {
        // Each side advances its own voices by 200 blocks per repetition, so both mix the same
        // stretch of sound whichever runs first.
        const auto [library, bareTime] = bench::alternate(
            repetition,
            [&] {
                const double start = bench::nowSeconds();
                for (int b = 0; b < blocks; ++b)
                    mixer.render(out.data(), 480, 2, 48000);
                return bench::nowSeconds() - start;
            },
            [&] {
                const double start = bench::nowSeconds();
                for (int b = 0; b < blocks; ++b)
                    reference.block(bare, check.data(), 480);
                return bench::nowSeconds() - start;
            });
        // Dividing within a repetition cancels slowdowns that hit both sides alike; the median is
        // then taken over these ratios.
        ratios.push_back(library / bareTime);
        if (repetition == 0)
            std::printf("mixing 64 resampled voices, 2 s of audio: %.1f ms (bare %.1f ms)\n", library * 1e3,
                        bareTime * 1e3);
    }
    std::printf("mixing: library / bare %.3f, %s\n", bench::median(ratios), bench::spread(ratios).c_str());
    return bench::median(ratios);
}

// Encodes the test sound through the library's own writer and returns the file's bytes, so that
// the timed decoding touches no disk.
std::string encoded(const char* extension)
{
    const std::vector<std::int16_t> samples = signal(20 * 48000, 2, 48000, 99);
    hx::SoundBuffer buffer;
    buffer.loadFromSamples(samples.data(), samples.size(), 2, 48000);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / (std::string("halvex-bench") + extension);
    buffer.saveToFile(path);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the removal, because Windows does not normally delete a file that is still
    // open.
    in.close();
    std::filesystem::remove(path);
    return bytes;
}

// The read cursor both bare decoders hand to their callbacks. The bytes are borrowed, and at is
// the next one to deliver.
struct Memory
{
    const std::string* bytes;
    std::size_t at;
};

// Returns the samples of all channels together, 1,920,000 for 20 s of stereo at 48 kHz, or 0 when
// the stream cannot be opened.
std::size_t bareVorbis(const std::string& bytes)
{
    Memory memory{&bytes, 0};
    // In the order read, seek, close, tell. Close is null because the memory belongs to the
    // caller; seek and tell let libvorbisfile treat the stream as seekable.
    ov_callbacks callbacks = {
        [](void* target, size_t size, size_t count, void* source) -> size_t {
            auto& m = *static_cast<Memory*>(source);
            // Limited to what is left, so at the end n is 0, which the decoder takes as end of
            // file.
            const size_t n = std::min(size * count, m.bytes->size() - m.at);
            std::memcpy(target, m.bytes->data() + m.at, n);
            m.at += n;
            return n / size;
        },
        [](void* source, ogg_int64_t offset, int whence) -> int {
            auto& m = *static_cast<Memory*>(source);
            m.at = static_cast<std::size_t>(whence == SEEK_SET ? offset
                                            : whence == SEEK_CUR
                                                ? static_cast<ogg_int64_t>(m.at) + offset
                                                : static_cast<ogg_int64_t>(m.bytes->size()) + offset);
            return 0;
        },
        nullptr, [](void* source) -> long { return static_cast<long>(static_cast<Memory*>(source)->at); }};
    OggVorbis_File file;
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) < 0)
        return 0;
    std::vector<std::int16_t> samples;
    std::int16_t chunk[8192];
    int section = 0;
    long n;
    // Asks for little-endian, 16-bit, signed samples. The result is a byte count, hence n / 2
    // samples; zero at the end and negative errors both stop the loop.
    while ((n = ov_read(&file, reinterpret_cast<char*>(chunk), sizeof(chunk), 0, 2, 1, &section)) > 0)
        samples.insert(samples.end(), chunk, chunk + n / 2);
    ov_clear(&file);
    return samples.size();
}

// Returns the sample count over all channels, like bareVorbis(), so that decodeRatio() can take
// either.
std::size_t bareFlac(const std::string& bytes)
{
    // libFLAC passes a single client pointer to its callbacks, so input cursor and output travel
    // together.
    struct State
    {
        Memory memory;
        std::vector<std::int16_t> samples;
    } state{{&bytes, 0}, {}};
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    FLAC__stream_decoder_init_stream(
        decoder,
        [](const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* count, void* data) {
            // count holds the room in the buffer on entry and the bytes delivered on return.
            auto& m = static_cast<State*>(data)->memory;
            *count = std::min(*count, m.bytes->size() - m.at);
            std::memcpy(buffer, m.bytes->data() + m.at, *count);
            m.at += *count;
            return *count ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE
                          : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        },
        nullptr, nullptr, nullptr, nullptr,
        [](const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const buffer[],
           void* data) {
            // libFLAC delivers one array per channel, while the samples are wanted interleaved. A
            // block of 4096 stereo frames adds 8192 values. The narrowing relies on a 16-bit
            // stream, which encoded() produces from its 16-bit samples.
            auto& samples = static_cast<State*>(data)->samples;
            const unsigned int channels = frame->header.channels;
            const std::size_t at = samples.size();
            samples.resize(at + frame->header.blocksize * channels);
            std::int16_t* out = samples.data() + at;
            for (unsigned int i = 0; i < frame->header.blocksize; ++i)
                for (unsigned int c = 0; c < channels; ++c)
                    *out++ = static_cast<std::int16_t>(buffer[c][i]);
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        },
        nullptr, [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}, &state);
    // Runs the callbacks above on this thread until the input ends, so state is complete when it
    // returns.
    FLAC__stream_decoder_process_until_end_of_stream(decoder);
    FLAC__stream_decoder_delete(decoder);
    return state.samples.size();
}

// Times a load from memory against the given bare decoder over the same bytes and returns the
// median ratio, above 1 when the library is slower.
double decodeRatio(const char* name, const std::string& bytes, std::size_t (*bare)(const std::string&))
{
    std::vector<double> ratios;
    for (int repetition = 0; repetition < 7; ++repetition)
    {
        const auto [library, reference] = bench::alternate(
            repetition,
            [&] {
                const double start = bench::nowSeconds();
                hx::SoundBuffer buffer;
                buffer.loadFromMemory(bytes.data(), bytes.size());
                return bench::nowSeconds() - start;
            },
            [&] {
                const double start = bench::nowSeconds();
                bare(bytes);
                return bench::nowSeconds() - start;
            });
        ratios.push_back(library / reference);
        if (repetition == 0)
            std::printf("decoding 20 s of %s: %.1f ms (bare %.1f ms)\n", name, library * 1e3,
                        reference * 1e3);
    }
    std::printf("%s: library / bare %.3f, %s\n", name, bench::median(ratios), bench::spread(ratios).c_str());
    return bench::median(ratios);
}

// Kernel plus user time of the thread in seconds, 0 if it cannot be read. The handle needs the
// right to query thread information.
double threadTime(HANDLE thread)
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user))
        return 0;
    // A FILETIME counts units of 100 ns in two 32-bit halves: 15,000,000 units are 1.5 s.
    auto seconds = [](FILETIME t) {
        return ((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// Total size of the files in the capture directory, 0 when the variable is unset. The path is a
// Unix one, reached through Wine's Z: drive; if it cannot be opened, the error code leaves the
// loop empty instead of throwing.
std::uintmax_t capturedBytes()
{
    const char* dir = std::getenv("HX_AUDIO_CAPTURE_DIR");
    std::uintmax_t total = 0;
    std::error_code error;
    if (dir)
        for (const auto& entry : std::filesystem::directory_iterator(std::string("Z:") + dir, error))
            total += entry.file_size();
    return total;
}

// The share of one processor, or a negative value when there is no device.
double threadShare()
{
    // The pointers keep each buffer at one address while the vectors grow. The sounds are declared
    // later, so they are destroyed before the buffers they were made from.
    std::vector<std::unique_ptr<hx::SoundBuffer>> buffers;
    std::vector<std::unique_ptr<hx::Sound>> sounds;
    for (int i = 0; i < 16; ++i)
    {
        // Even voices are stereo at 48 kHz, odd ones mono at 44.1 kHz, which gives the eight
        // resampled voices of the report.
        const unsigned int rate = i % 2 ? 44100 : 48000;
        const std::vector<std::int16_t> samples = signal(rate, 2 - i % 2, rate, 300 + i);
        buffers.push_back(std::make_unique<hx::SoundBuffer>());
        buffers.back()->loadFromSamples(samples.data(), samples.size(), 2 - i % 2, rate);
        sounds.push_back(std::make_unique<hx::Sound>(*buffers.back()));
        sounds.back()->setLoop(true);
        sounds.back()->setVolume(5);
        sounds.back()->play();
    }
    const DWORD id = hx::priv::AudioDevice::getThreadId();
    HANDLE thread = id ? OpenThread(THREAD_QUERY_INFORMATION, FALSE, id) : nullptr;
    if (!thread)
        return -1;
    // Lets playback settle, so that starting the voices is not counted.
    hx::sleep(hx::milliseconds(200));
    const double cpuStart = threadTime(thread);
    const std::uintmax_t bytesStart = capturedBytes();
    // Long enough that the thread times' 10 ms steps under Wine stay small.
    hx::sleep(hx::seconds(5));
    // Processor time and captured bytes are read in the same order as at the start, so the small
    // gap between the two readings falls on both ends.
    const double cpu = threadTime(thread) - cpuStart;
    // For example, a growth of 1,920,000 bytes counts as 5 s of audio.
    const double audioSeconds = (capturedBytes() - bytesStart) / 384000.0;
    for (auto& sound : sounds)
        sound->stop();
    CloseHandle(thread);
    std::printf("audio thread, 16 voices (8 resampled): %.1f ms of processor for %.2f s of audio\n",
                cpu * 1e3, audioSeconds);
    // Without growth in the capture there is nothing to divide by, so this too reports -1.
    return audioSeconds > 0 ? cpu / audioSeconds : -1;
}

} // namespace

int main()
{
    // Constructed before any measurement, because it takes its starting counters in the
    // constructor; print() later reports the difference.
    const bench::StealTime steal;
    const double mix = mixRatio();
    const double vorbis = decodeRatio("Ogg Vorbis", encoded(".ogg"), &bareVorbis);
    const double flac = decodeRatio("FLAC", encoded(".flac"), &bareFlac);
    const double share = threadShare();
    steal.print();
    std::printf(
        "mixing %.3f, Vorbis %.3f, FLAC %.3f (library / bare); audio thread %.2f %% of one processor\n", mix,
        vorbis, flac, share * 100);
    return 0;
}
