/*
 * Encodes 16-bit interleaved samples as one Ogg Vorbis stream. Samples go to the analysis as
 * floats, come back as blocks, pass through the bitrate manager as packets, and leave as Ogg pages
 * through writePages. The three header packets must come before any audio, and the encoder has to
 * be told of the end of the data so that it hands out its last blocks.
 */
#include "audio/SoundFileWriter.hpp"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace hx::priv
{
namespace
{

void writePages(std::ostream& out, ogg_stream_state& stream, bool flush)
{
    ogg_page page;
    // pageout yields a page only when enough data has gathered; flush also forces out a page that
    // is partly filled.
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page))
    {
        out.write(reinterpret_cast<const char*>(page.header), page.header_len);
        out.write(reinterpret_cast<const char*>(page.body), page.body_len);
    }
}

// libvorbis's encoder state, released in the reverse order of its set-up.
struct Encoder
{
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    bool started = false;

    Encoder()
    {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder()
    {
        // dsp, block and stream are uninitialised until writeVorbis has set them up, so an early
        // return must not clear them.
        if (started)
        {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

} // namespace

bool writeVorbis(std::ostream& out, const SampleData& data, std::string& reason)
{
    Encoder e;
    // Quality 0.4 of [-0.1, 1]: about 128 kbit/s for stereo at 44.1 kHz.
    if (vorbis_encode_init_vbr(&e.info, static_cast<long>(data.channelCount),
                               static_cast<long>(data.sampleRate), 0.4f) != 0)
    {
        // Nothing has been written to out at this point.
        reason = "The Vorbis encoder does not take this channel count and rate";
        return false;
    }
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    ogg_stream_init(&e.stream, 1);
    e.started = true;

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &comments);
    ogg_stream_packetin(&e.stream, &codebooks);
    // The audio starts on a page of its own.
    writePages(out, e.stream, true);

    const std::uint64_t blockFrames = 4096;
    std::uint64_t frame = 0;
    for (;;)
    {
        // 10000 frames go in as 4096, 4096, 1808 and finally 0.
        const std::uint64_t n = std::min(blockFrames, data.frameCount - frame);
        if (n > 0)
        {
            float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
            // The encoder wants one array per channel; -32768 becomes -1 and 16384 becomes 0.5.
            for (std::uint64_t i = 0; i < n; ++i)
                for (unsigned int c = 0; c < data.channelCount; ++c)
                    buffer[c][i] = data.samples[(frame + i) * data.channelCount + c] / 32768.f;
        }
        // A count of 0 marks the end of the data.
        vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
        frame += n;
        // One write may complete no block or several, so all that are ready are drained before
        // more samples go in.
        while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1)
        {
            // Without a packet argument the result stays in the block, for the bitrate manager to
            // turn into packets.
            vorbis_analysis(&e.block, nullptr);
            vorbis_bitrate_addblock(&e.block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&e.dsp, &packet))
            {
                ogg_stream_packetin(&e.stream, &packet);
                writePages(out, e.stream, false);
            }
        }
        if (n == 0)
            break;
    }
    // Sends out what is still short of a full page; a failed write anywhere shows in the state of
    // out.
    writePages(out, e.stream, true);
    return static_cast<bool>(out);
}

} // namespace hx::priv
