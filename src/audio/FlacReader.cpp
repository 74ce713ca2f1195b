/*
 * Decodes FLAC with libFLAC, which pulls bytes from an InputStream and pushes results back through
 * static callbacks that receive the reader as their data pointer. Opening runs the decoder over
 * the metadata, which fills info; after that, read has it decode piece by piece into pending and
 * copies samples out from there. Callbacks cannot return an error text, so they leave failed and
 * error for read to check after each decoder call. A seek resets that state and pending before it
 * moves the decoder.
 */
#include "audio/FlacReader.hpp"

#include <halvex/system/InputStream.hpp>

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cstring>

namespace hx::priv
{

// Being nested, the struct may reach the reader's private members, while its static functions
// still fit libFLAC's plain function pointers.
struct FlacReader::Callbacks
{
    static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                              void* data)
    {
        auto* self = static_cast<FlacReader*>(data);
        const std::int64_t n = self->stream->read(buffer, static_cast<std::int64_t>(*bytes));
        // A negative count is a stream error and aborts decoding. A short but positive count is
        // fine, since libFLAC asks again for the rest.
        if (n < 0)
        {
            *bytes = 0;
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
        }
        *bytes = static_cast<size_t>(n);
        // Zero bytes is how the stream reports its end, so it must not be passed on as CONTINUE.
        return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                      : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderSeekStatus seek(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
    {
        auto* self = static_cast<FlacReader*>(data);
        const auto at = static_cast<std::int64_t>(offset);
        // Only landing exactly on the requested offset counts as success; -1 or any other position
        // is an error.
        return self->stream->seek(at) == at ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                                            : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
    {
        const std::int64_t at = static_cast<FlacReader*>(data)->stream->tell();
        if (at < 0)
            return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
        *offset = static_cast<FLAC__uint64>(at);
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus length(const FLAC__StreamDecoder*, FLAC__uint64* size, void* data)
    {
        const std::int64_t n = static_cast<FlacReader*>(data)->stream->getSize();
        if (n < 0)
            return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
        *size = static_cast<FLAC__uint64>(n);
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool eof(const FLAC__StreamDecoder*, void* data)
    {
        InputStream& s = *static_cast<FlacReader*>(data)->stream;
        return s.tell() >= s.getSize();
    }

    // Appends one decoded block to pending, turning libFLAC's one array per channel into
    // interleaved 16-bit samples. It runs inside the decoder calls made by read and seek.
    static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const buffer[], void* data)
    {
        auto* self = static_cast<FlacReader*>(data);
        const unsigned int channels = self->info.channelCount;
        const unsigned int bits = frame->header.bits_per_sample;
        // A frame that disagrees with the stream's header is damage, not music.
        if (frame->header.channels != channels || bits < 4 || bits > 32)
        {
            // Aborting only stops the decoder; failed is what keeps read from decoding further
            // until a seek clears it.
            self->failed = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        const std::size_t frames = frame->header.blocksize;
        // New samples go after those already in pending. The pointer is taken after the resize,
        // which may move the storage.
        const std::size_t start = self->pending.size();
        self->pending.resize(start + frames * channels);
        std::int16_t* out = self->pending.data() + start;
        for (std::size_t i = 0; i < frames; ++i)
            for (unsigned int c = 0; c < channels; ++c)
            {
                // A 24-bit 8388607 is shifted right by 8 to 32767, and an 8-bit -128 is multiplied
                // by 256 to -32768. Multiplying avoids shifting a negative value left.
                const FLAC__int32 v = buffer[c][i];
                *out++ = static_cast<std::int16_t>(bits >= 16 ? v >> (bits - 16) : v * (1 << (16 - bits)));
            }
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data)
    {
        auto* self = static_cast<FlacReader*>(data);
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        self->info.channelCount = block->data.stream_info.channels;
        self->info.sampleRate = block->data.stream_info.sample_rate;
        // FLAC counts total samples per channel, so this is a frame count. Zero means the length
        // is unknown, which seek allows for.
        self->info.frameCount = block->data.stream_info.total_samples;
        self->bitsPerSample = block->data.stream_info.bits_per_sample;
    }

    // libFLAC reports lost sync or a bad checksum here and may carry on decoding by itself, so the
    // damage has to be recorded for read to notice it.
    static void error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data)
    {
        auto* self = static_cast<FlacReader*>(data);
        self->failed = true;
        self->error = FLAC__StreamDecoderErrorStatusString[status];
    }
};

// The allocation may give null. The constructor cannot report that, so openStream checks for it.
FlacReader::FlacReader() : decoder(FLAC__stream_decoder_new()) {}

FlacReader::~FlacReader()
{
    if (decoder)
        FLAC__stream_decoder_delete(static_cast<FLAC__StreamDecoder*>(decoder));
}

bool FlacReader::openStream(InputStream& input)
{
    // The callbacks go through this pointer, so it is set before the decoder starts. The stream is
    // not owned and must live as long as the reader uses it.
    stream = &input;
    auto* d = static_cast<FLAC__StreamDecoder*>(decoder);
    if (!d)
    {
        error = "Out of memory";
        return false;
    }
    if (FLAC__stream_decoder_init_stream(d, &Callbacks::read, &Callbacks::seek, &Callbacks::tell,
                                         &Callbacks::length, &Callbacks::eof, &Callbacks::write,
                                         &Callbacks::metadata, &Callbacks::error,
                                         this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        error = "The FLAC decoder did not start";
        return false;
    }
    // A sample rate still at 0 means that no usable stream information arrived, even when the
    // decoder itself reports success.
    if (!FLAC__stream_decoder_process_until_end_of_metadata(d) || info.sampleRate == 0)
    {
        // A text left by the error callback is more precise, so it is kept.
        if (error.empty())
            error = info.sampleRate == 0 ? "No stream information" : "Bad metadata";
        return false;
    }
    // The metadata walk may have stumbled on damage after the stream information.
    failed = false;
    error.clear();
    return true;
}

// Returns the number of frames copied, which is below maxFrames at the end of the stream or at
// damage. samples needs room for maxFrames times the channel count.
std::uint64_t FlacReader::read(std::int16_t* samples, std::uint64_t maxFrames)
{
    auto* d = static_cast<FLAC__StreamDecoder*>(decoder);
    const unsigned int channels = info.channelCount;
    std::uint64_t done = 0;
    if (exhausted)
        return 0;
    while (done < maxFrames)
    {
        // Decoding starts only once pending is used up, so what is left of a block is kept for the
        // next call.
        if (pendingRead == pending.size())
        {
            pending.clear();
            pendingRead = 0;
            if (failed || FLAC__stream_decoder_get_state(d) == FLAC__STREAM_DECODER_END_OF_STREAM)
                break;
            // One call handles a single metadata block or audio frame and may add nothing to
            // pending, so the loop goes round and checks again instead of copying at once.
            if (!FLAC__stream_decoder_process_single(d))
            {
                if (error.empty())
                    error = "Decoding failed";
                break;
            }
            if (failed)
            {
                if (error.empty())
                    error = "Damaged frame";
                break;
            }
            continue;
        }
        // With 8192 stereo samples pending and 2048 read, (8192 - 2048) / 2 leaves 3072 frames, of
        // which no more than the caller still wants are taken.
        const std::size_t frames = std::min<std::size_t>(static_cast<std::size_t>(maxFrames - done),
                                                         (pending.size() - pendingRead) / channels);
        std::memcpy(samples + done * channels, pending.data() + pendingRead,
                    frames * channels * sizeof(std::int16_t));
        pendingRead += frames * channels;
        done += frames;
    }
    return done;
}

bool FlacReader::seek(std::uint64_t frame)
{
    auto* d = static_cast<FLAC__StreamDecoder*>(decoder);
    // This must come before the decoder's seek, which already delivers the block from the target
    // frame onwards through the write callback. Clearing afterwards would lose those samples.
    pending.clear();
    pendingRead = 0;
    failed = false;
    error.clear();
    // libFLAC refuses a target at or beyond a known length, so this case counts as a successful
    // seek after which read returns 0. With an unknown length the decoder is left to decide.
    exhausted = info.frameCount > 0 && frame >= info.frameCount;
    if (exhausted)
        return true;
    if (FLAC__stream_decoder_seek_absolute(d, frame))
        return true;
    // A failed seek leaves the decoder needing a flush before it decodes again.
    FLAC__stream_decoder_flush(d);
    return false;
}

} // namespace hx::priv
