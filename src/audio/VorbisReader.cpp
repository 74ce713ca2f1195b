#include "audio/VorbisReader.hpp"

#include <halvex/system/InputStream.hpp>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace hx::priv
{
namespace
{

size_t readCallback(void* target, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    const std::int64_t n =
        static_cast<InputStream*>(source)->read(target, static_cast<std::int64_t>(size * count));
    return n <= 0 ? 0 : static_cast<size_t>(n) / size;
}

int seekCallback(void* source, ogg_int64_t offset, int whence)
{
    InputStream& stream = *static_cast<InputStream*>(source);
    std::int64_t at = offset;
    if (whence == SEEK_CUR)
        at += stream.tell();
    else if (whence == SEEK_END)
        at += stream.getSize();
    return stream.seek(at) == at ? 0 : -1;
}

long tellCallback(void* source)
{
    return static_cast<long>(static_cast<InputStream*>(source)->tell());
}

// Whether the stream's last Ogg page closes its logical stream: a file cut
// short ends on a page without the end-of-stream flag (or on half a page).
bool endsWithClosingPage(InputStream& stream)
{
    const std::int64_t size = stream.getSize();
    const std::int64_t from = std::max<std::int64_t>(0, size - 65536 - 282);
    std::vector<unsigned char> tail(static_cast<std::size_t>(size - from));
    if (stream.seek(from) != from || stream.read(tail.data(), static_cast<std::int64_t>(tail.size())) !=
                                         static_cast<std::int64_t>(tail.size()))
        return false;
    // Walk backwards to the last page header whose page ends exactly at the
    // end; "OggS" inside a page's data is passed over, as its page would not.
    if (tail.size() < 27)
        return false;
    for (std::size_t i = tail.size() - 27;; --i)
    {
        if (std::memcmp(&tail[i], "OggS", 4) == 0)
        {
            const unsigned int segments = tail[i + 26];
            if (i + 27 + segments <= tail.size())
            {
                std::size_t body = 0;
                for (unsigned int s = 0; s < segments; ++s)
                    body += tail[i + 27 + s];
                if (i + 27 + segments + body == tail.size())
                    return (tail[i + 5] & 0x04) != 0;
            }
        }
        if (i == 0)
            return false;
    }
}

} // namespace

struct VorbisReader::File
{
    OggVorbis_File vf;
    InputStream* stream;
};

VorbisReader::VorbisReader() = default;

VorbisReader::~VorbisReader()
{
    if (file)
        ov_clear(&file->vf);
}

bool VorbisReader::openStream(InputStream& input)
{
    if (input.getSize() < 28 || !endsWithClosingPage(input) || input.seek(0) != 0)
    {
        error = "Truncated data";
        return false;
    }
    auto opened = std::make_unique<File>();
    opened->stream = &input;
    const ov_callbacks callbacks = {&readCallback, &seekCallback, nullptr, &tellCallback};
    const int status = ov_open_callbacks(&input, &opened->vf, nullptr, 0, callbacks);
    if (status < 0)
    {
        error = status == OV_ENOTVORBIS ? "Not Vorbis data" : "Bad Vorbis headers";
        return false;
    }
    file = std::move(opened);
    const vorbis_info* first = ov_info(&file->vf, -1);
    const long links = ov_streams(&file->vf);
    for (long i = 0; i < links; ++i)
    {
        const vorbis_info* link = ov_info(&file->vf, static_cast<int>(i));
        if (!link || link->channels != first->channels || link->rate != first->rate)
        {
            error = "Chained streams differ in channels or rate";
            return false;
        }
    }
    const ogg_int64_t total = ov_pcm_total(&file->vf, -1);
    if (total < 0)
    {
        error = "Unknown length";
        return false;
    }
    // The decoder is set up on first use; a setup header that cannot be used
    // shows here, so the file is refused now rather than played as silence.
    if (ov_pcm_seek(&file->vf, 0) != 0)
    {
        error = "Damaged Vorbis data";
        return false;
    }
    info.channelCount = static_cast<unsigned int>(std::max(first->channels, 0));
    info.sampleRate = static_cast<unsigned int>(std::max<long>(first->rate, 0));
    info.frameCount = static_cast<std::uint64_t>(total);
    return true;
}

std::uint64_t VorbisReader::read(std::int16_t* samples, std::uint64_t maxFrames)
{
    const unsigned int channels = info.channelCount;
    std::uint64_t done = 0;
    // A hole is reported once per gap; a run of them means damage.
    int holes = 0;
    while (!damaged && done < maxFrames)
    {
        const std::uint64_t bytes = std::min<std::uint64_t>((maxFrames - done) * channels * 2, 1 << 16);
        int section = 0;
        const long n = ov_read(&file->vf, reinterpret_cast<char*>(samples + done * channels),
                               static_cast<int>(bytes), 0, 2, 1, &section);
        if (n == OV_HOLE && ++holes < 64)
            continue;
        if (n < 0)
        {
            error = "Damaged Vorbis data";
            damaged = true;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<std::uint64_t>(n) / (channels * 2);
    }
    return done;
}

bool VorbisReader::seek(std::uint64_t frame)
{
    if (damaged || ov_pcm_seek(&file->vf, static_cast<ogg_int64_t>(std::min(frame, info.frameCount))) != 0)
    {
        damaged = true;
        return false;
    }
    return true;
}

} // namespace hx::priv
