/*
 * Plays streamed audio and compares what the device captured, sample for sample, with what the
 * decoder or the source table holds. The fixture writes a generated signal to a temporary file and
 * decodes it again as the reference, and the tests then stream that file through hx::Music.
 * Captures are compared once the audio thread has ended, starting from the first sound, because
 * silence may come before it. Waiting loops carry a time limit, so a stuck stream fails a check
 * and does not hang the run. A stream class defined here covers the same path without a file.
 */
#include <halvex/audio/Music.hpp>
#include <halvex/audio/SoundBuffer.hpp>
#include <halvex/system/Clock.hpp>

#include "CaptureFixture.hpp"
#include "audio/SampleTime.hpp"
#include "system/ErrCapture.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace
{

// Bytes in use in every heap of the process. The process's private memory
// would not do: freed blocks stay with the heap and hide new allocations.
std::size_t heapBytesInUse()
{
    HANDLE heaps[64];
    // GetProcessHeaps returns the number of heaps even when that is more than the array holds; the
    // limit keeps the loop inside it.
    const DWORD count = std::min<DWORD>(GetProcessHeaps(64, heaps), 64);
    std::size_t used = 0;
    for (DWORD i = 0; i < count; ++i)
    {
        // Other threads allocate during playback, and the lock keeps the heap still while it is
        // walked. A heap that cannot be locked is left out of the sum.
        if (!HeapLock(heaps[i]))
            continue;
        // A null lpData tells HeapWalk to begin at the heap's first entry, so the entry must be
        // zeroed for each heap.
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                used += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return used;
}

class MusicPlayback : public audiotest::CaptureTest
{
protected:
    void TearDown() override
    {
        // Runs after the test body, also when an assertion ended it early. By then the body's
        // hx::Music is destroyed, so it no longer holds the file open.
        for (const auto& file : files)
            std::filesystem::remove(file);
    }

    // A file of the given length made from generated samples; its decoded
    // samples, which the capture must equal, in 'decoded'.
    std::filesystem::path makeFile(const char* name, unsigned int frames, hx::SoundBuffer& decoded)
    {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
        {
            const std::vector<std::int16_t> samples = audiotest::makeSignal(frames, 2, 48000, 77);
            hx::SoundBuffer source;
            EXPECT_TRUE(source.loadFromSamples(samples.data(), samples.size(), 2, 48000));
            EXPECT_TRUE(source.saveToFile(path));
        }
        // The reference is read back from the file, not taken from the generated signal, because
        // Vorbis does not return the samples it was given.
        EXPECT_TRUE(decoded.loadFromFile(path));
        files.push_back(path);
        return path;
    }

    std::vector<std::filesystem::path> files;

    // Counts differing samples; at and count are in samples, two to a frame. Exact comparison is
    // sound because a float holds any 16-bit value divided by 32768 without rounding: -16384 gives
    // exactly -0.5.
    static std::size_t mismatches(const std::vector<float>& captured, std::size_t at,
                                  const std::int16_t* expected, std::size_t count)
    {
        // A capture that is too short counts as wrong throughout, which fails the test without
        // reading past the end.
        if (at + count > captured.size())
            return count;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < count; ++i)
            differing += captured[at + i] != expected[i] / 32768.f;
        return differing;
    }
};

// A minute of Ogg Vorbis streams through a few chunks of memory, and what is
// heard is exactly what the decoder gives.
TEST_F(MusicPlayback, LongVorbisStreamsInBoundedMemory)
{
    hx::SoundBuffer reference;
    const std::filesystem::path path = makeFile("halvex-minute.ogg", 60 * 48000, reference);
    // This copy exists before the baseline is taken, so its 11250 KiB are not counted as growth. A
    // player that decoded the whole file at once would add about as much again and break the 2 MiB
    // limit.
    const std::vector<std::int16_t> expected(reference.getSamples(),
                                             reference.getSamples() + reference.getSampleCount());
    reference = hx::SoundBuffer();

    const std::size_t before = heapBytesInUse();
    std::size_t peak = before;
    {
        hx::Music music;
        ASSERT_TRUE(music.openFromFile(path));
        EXPECT_EQ(hx::priv::timeToFrame(music.getDuration(), 48000), 60u * 48000);
        music.play();
        hx::Clock clock;
        while (music.getStatus() == hx::SoundSource::Playing && clock.getElapsedTime() < hx::seconds(90))
        {
            peak = std::max(peak, heapBytesInUse());
            hx::sleep(hx::milliseconds(20));
        }
        // If the loop above ran out of time, the music is still playing and this check fails.
        EXPECT_EQ(music.getStatus(), hx::SoundSource::Stopped);
    }
    std::printf("streaming 60 s (%zu KiB decoded): heap use grew by %zu KiB at most\n",
                expected.size() * 2 / 1024, (peak - before) / 1024);
    EXPECT_LT(peak - before, 2u << 20);

    ASSERT_TRUE(audiotest::waitForAudioThread());
    // The capture is loaded only after the heap has been measured, since it is itself a large
    // allocation.
    const std::vector<float> captured = audiotest::readCaptures();
    const std::size_t start = audiotest::firstSound(captured);
    EXPECT_EQ(mismatches(captured, start, expected.data(), expected.size()), 0u);
}

// From the start to the loop's end, then the loop over and over, seamless.
TEST_F(MusicPlayback, LoopPointsAreSeamless)
{
    hx::SoundBuffer reference;
    const std::filesystem::path path = makeFile("halvex-loop.flac", 48000, reference);
    hx::Music music;
    ASSERT_TRUE(music.openFromFile(path));
    const std::uint64_t loopStart = 12001, loopLength = 7777;
    // The second value is a length, not an end: the loop covers frames 12001 up to, but not
    // including, 19778.
    music.setLoopPoints({hx::priv::frameToTime(loopStart, 48000), hx::priv::frameToTime(loopLength, 48000)});
    EXPECT_EQ(hx::priv::timeToFrame(music.getLoopPoints().offset, 48000), loopStart);
    {
        hxtest::ErrCapture err;
        // 0.5 s + 0.6 s ends beyond the one-second file, so the call must print one line. The
        // comparisons below also show that the earlier loop points are still in force.
        music.setLoopPoints({hx::seconds(0.5f), hx::seconds(0.6f)});
        EXPECT_EQ(err.lines().size(), 1u);
    }
    music.setLoop(true);
    music.play();
    const std::size_t wanted = (loopStart + loopLength * 4) * 2;
    hx::Clock clock;
    // Waits for the opening part and three more turns, 86218 samples, plus 48000 to leave room for
    // silence before the first sound.
    while (audiotest::readCaptures().size() < wanted + 48000 && clock.getElapsedTime() < hx::seconds(20))
        hx::sleep(hx::milliseconds(10));
    music.stop();
    ASSERT_TRUE(audiotest::waitForAudioThread());

    const std::vector<float> captured = audiotest::readCaptures();
    std::size_t at = audiotest::firstSound(captured);
    const std::int16_t* samples = reference.getSamples();
    EXPECT_EQ(mismatches(captured, at, samples, (loopStart + loopLength) * 2), 0u);
    at += (loopStart + loopLength) * 2;
    for (int turn = 0; turn < 3; ++turn, at += loopLength * 2)
        EXPECT_EQ(mismatches(captured, at, samples + loopStart * 2, loopLength * 2), 0u) << "turn " << turn;
}

// A seek while playing: the old samples go straight on to the new offset's.
TEST_F(MusicPlayback, PlayingOffsetLandsOnTheFrame)
{
    hx::SoundBuffer reference;
    const std::filesystem::path path = makeFile("halvex-seek.flac", 10 * 48000, reference);
    hx::Music music;
    ASSERT_TRUE(music.openFromFile(path));
    music.play();
    hx::sleep(hx::milliseconds(50));
    const std::uint64_t target = 7 * 48000 + 321;
    hx::Clock clock;
    music.setPlayingOffset(hx::priv::frameToTime(target, 48000));
    const hx::Time took = clock.getElapsedTime();
    const std::uint64_t reported = hx::priv::timeToFrame(music.getPlayingOffset(), 48000);
    // Playback goes on between the seek and the query, so the offset may be past the target, but
    // by less than half a second.
    EXPECT_GE(reported, target);
    EXPECT_LT(reported, target + 48000 / 2);
    while (music.getStatus() == hx::SoundSource::Playing && clock.getElapsedTime() < hx::seconds(20))
        hx::sleep(hx::milliseconds(10));
    ASSERT_TRUE(audiotest::waitForAudioThread());
    std::printf("setPlayingOffset took %.2f ms\n", took.asMicroseconds() / 1000.0);

    const std::vector<float> captured = audiotest::readCaptures();
    const std::size_t start = audiotest::firstSound(captured);
    const std::int16_t* samples = reference.getSamples();
    // Where the capture leaves the source, it must continue from the target.
    std::size_t played = 0;
    // Counts the samples played before the jump by following the source until the capture departs
    // from it.
    while (start + played < captured.size() && played < reference.getSampleCount() &&
           captured[start + played] == samples[played] / 32768.f)
        ++played;
    ASSERT_LT(played, target * 2) << "the seek came after the music had got there";
    // The first sample after the jump may equal the old one by chance, ending the count in
    // mid-frame. Rounding down, say from 1001 to 1000, returns to the frame where the target
    // begins.
    played -= played % 2;
    const std::size_t rest = reference.getSampleCount() - target * 2;
    EXPECT_EQ(mismatches(captured, start + played, samples + target * 2, rest), 0u);
}

} // namespace

namespace
{

// A stream of the user's own, handing out chunks of an odd size from a
// table, seeking by frames and looping through the default onLoop.
class TableStream : public hx::SoundStream
{
public:
    explicit TableStream(const std::vector<std::int16_t>& table) : table(table) { initialize(2, 48000); }
    // Stops the stream while this class's overrides and members still exist; after this destructor
    // the base could no longer reach onGetData or onSeek.
    ~TableStream() override { stop(); }

    int seeks = 0;

protected:
    bool onGetData(Chunk& data) override
    {
        // A chunk is at most 1554 samples. The test's 40000 samples make 25 full chunks and a last
        // one of 1150.
        const std::size_t count = std::min<std::size_t>(777 * 2, table.size() - next);
        data.samples = table.data() + next;
        data.sampleCount = count;
        next += count;
        // False comes together with the last chunk, whose samples still have to be played.
        return next < table.size();
    }

    void onSeek(hx::Time offset) override
    {
        ++seeks;
        // Limited to the table's size, so that the subtraction in onGetData cannot wrap around.
        next = std::min<std::size_t>(hx::priv::timeToFrame(offset, 48000) * 2, table.size());
    }

private:
    // Chunks point straight into this vector, so it must outlive the stream and stay unchanged
    // while it plays.
    const std::vector<std::int16_t>& table;
    std::size_t next = 0;
};

TEST_F(MusicPlayback, UserStreamPlaysItsChunksInOrderAndLoops)
{
    const std::vector<std::int16_t> samples = audiotest::makeSignal(20000, 2, 48000, 88);
    TableStream stream(samples);
    EXPECT_EQ(stream.getChannelCount(), 2u);
    stream.setLoop(true);
    stream.play();
    hx::Clock clock;
    // Waits for three turns though two are compared; the spare one makes up for silence at the
    // start.
    while (audiotest::readCaptures().size() < samples.size() * 3 && clock.getElapsedTime() < hx::seconds(20))
        hx::sleep(hx::milliseconds(5));
    stream.stop();
    ASSERT_TRUE(audiotest::waitForAudioThread());
    EXPECT_GE(stream.seeks, 3) << "each turn of the loop seeks to the start, and stop() does";

    const std::vector<float> captured = audiotest::readCaptures();
    const std::size_t start = audiotest::firstSound(captured);
    for (int turn = 0; turn < 2; ++turn)
        EXPECT_EQ(mismatches(captured, start + turn * samples.size(), samples.data(), samples.size()), 0u)
            << "turn " << turn;
}

} // namespace
