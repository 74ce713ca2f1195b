/*
 * Encodes sample data as 16-bit FLAC into a standard output stream. writeFlac configures the
 * encoder, feeds it the samples block by block and then finishes it, while libFLAC hands the bytes
 * to callbacks whose data pointer is the output stream. On failure it returns false with the cause
 * in reason, and bytes already written stay in the stream.
 */
#include "audio/SoundFileWriter.hpp"

#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace hx::priv
{
namespace
{

// Lets a unique_ptr free the encoder on every return path of writeFlac.
struct EncoderDeleter
{
    void operator()(FLAC__StreamEncoder* e) const { FLAC__stream_encoder_delete(e); }
};

FLAC__StreamEncoderWriteStatus writeBytes(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                          uint32_t, uint32_t, void* data)
{
    auto& out = *static_cast<std::ostream*>(data);
    out.write(reinterpret_cast<const char*>(buffer), static_cast<std::streamsize>(bytes));
    // A failed stream stays failed, so the error also shows if it happened in an earlier write.
    return out ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
}

// Seeking lets the encoder write the final stream information (length, MD5)
// over the first one.
FLAC__StreamEncoderSeekStatus seekTo(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data)
{
    // The offset is absolute and on the same scale as the positions that tellAt reports.
    auto& out = *static_cast<std::ostream*>(data);
    out.seekp(static_cast<std::streamoff>(offset));
    return out ? FLAC__STREAM_ENCODER_SEEK_STATUS_OK : FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
}

FLAC__StreamEncoderTellStatus tellAt(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data)
{
    auto& out = *static_cast<std::ostream*>(data);
    // tellp gives -1 on a failed stream, which must not be turned into a huge unsigned offset.
    const std::streamoff at = out.tellp();
    if (at < 0)
        return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
    *offset = static_cast<FLAC__uint64>(at);
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

} // namespace

bool writeFlac(std::ostream& out, const SampleData& data, std::string& reason)
{
    std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder(FLAC__stream_encoder_new());
    if (!encoder)
    {
        reason = "Out of memory";
        return false;
    }
    FLAC__StreamEncoder* e = encoder.get();
    // libFLAC accepts these settings only before the encoder is initialised.
    FLAC__stream_encoder_set_channels(e, data.channelCount);
    FLAC__stream_encoder_set_bits_per_sample(e, 16);
    FLAC__stream_encoder_set_sample_rate(e, data.sampleRate);
    FLAC__stream_encoder_set_compression_level(e, 5);
    FLAC__stream_encoder_set_total_samples_estimate(e, data.frameCount);
    if (FLAC__stream_encoder_init_stream(e, &writeBytes, &seekTo, &tellAt, nullptr, &out) !=
        FLAC__STREAM_ENCODER_INIT_STATUS_OK)
    {
        reason = "The FLAC encoder did not start";
        return false;
    }
    std::vector<FLAC__int32> block;
    // The encoder takes 32-bit integers, so samples are widened one block at a time instead of all
    // at once. 10000 frames go in as 4096, 4096 and 1808.
    const std::uint64_t blockFrames = 4096;
    for (std::uint64_t frame = 0; frame < data.frameCount; frame += blockFrames)
    {
        const std::uint64_t n = std::min(blockFrames, data.frameCount - frame);
        block.assign(data.samples + frame * data.channelCount,
                     data.samples + (frame + n) * data.channelCount);
        if (!FLAC__stream_encoder_process_interleaved(e, block.data(), static_cast<uint32_t>(n)))
        {
            // The state is read before finishing, because finish resets it and the cause would be
            // lost.
            reason = FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(e)];
            FLAC__stream_encoder_finish(e);
            return false;
        }
    }
    // Finishing encodes the last partial block and rewrites the stream information, so write
    // errors can still turn up here.
    if (!FLAC__stream_encoder_finish(e))
    {
        reason = "The FLAC encoder failed to finish";
        return false;
    }
    return true;
}

} // namespace hx::priv
