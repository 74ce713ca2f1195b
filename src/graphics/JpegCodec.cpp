#include "graphics/JpegCodec.hpp"

#include <csetjmp>
#include <cstring>

#include <jpeglib.h>

#include <jerror.h>

namespace
{

using hx::priv::PixelBuffer;

// libjpeg reports fatal errors by calling error_exit, which by default ends
// the process; ours keeps the message and jumps back to the caller instead.
struct JpegErrorManager
{
    jpeg_error_mgr base; // first, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void onJpegError(j_common_ptr info)
{
    JpegErrorManager& errors = *reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, errors.message);
    std::longjmp(errors.jump, 1);
}

const char* const truncatedJpeg = "Corrupt JPEG (the file is truncated)";

// Warnings are not printed. A file that ends before its image data does makes
// the load fail at once, instead of decoding the rest of the picture as grey.
void onJpegMessage(j_common_ptr info, int level)
{
    if ((level < 0) && (info->err->msg_code == JWRN_JPEG_EOF))
    {
        JpegErrorManager& errors = *reinterpret_cast<JpegErrorManager*>(info->err);
        errors.truncated = true;
        std::longjmp(errors.jump, 1);
    }
}

void installErrorManager(JpegErrorManager& errors, jpeg_error_mgr*& slot)
{
    slot = jpeg_std_error(&errors.base);
    errors.base.error_exit = &onJpegError;
    errors.base.emit_message = &onJpegMessage;
    errors.message[0] = '\0';
    errors.truncated = false;
}

struct JpegDecodeState
{
    jpeg_decompress_struct decompressor;
    JpegErrorManager errors;
};

// Decodes into RGBA; null on success, else the reason. Kept apart from its
// caller for the same reasons as compressJpeg below.
const char* decompressJpeg(JpegDecodeState& state, const std::uint8_t* bytes, unsigned long count,
                           PixelBuffer& pixels, hx::Vector2u& size)
{
    if (setjmp(state.errors.jump))
        return state.errors.truncated ? truncatedJpeg : state.errors.message;

    jpeg_decompress_struct& decompressor = state.decompressor;
    jpeg_CreateDecompress(&decompressor, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    // Progressive files keep whole-image coefficient buffers; a forged header
    // must not make them arbitrarily large.
    decompressor.mem->max_memory_to_use = 1024L * 1024L * 1024L;
    jpeg_mem_src(&decompressor, bytes, count);

    jpeg_read_header(&decompressor, TRUE);
    const bool cmyk =
        (decompressor.jpeg_color_space == JCS_CMYK) || (decompressor.jpeg_color_space == JCS_YCCK);
    decompressor.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;

    const std::uint64_t width = decompressor.image_width;
    const std::uint64_t height = decompressor.image_height;
    if (const char* refused = hx::priv::refuseDeclaredSize(width, height))
        return refused;
    // Huffman-coded data takes at least a bit for each 8 x 8 block of each
    // component, so a file too short for them is refused before the picture is
    // allocated. Arithmetic coding has no such floor.
    std::uint64_t blocks = 0;
    for (int i = 0; i < decompressor.num_components; ++i)
        blocks += static_cast<std::uint64_t>(decompressor.comp_info[i].width_in_blocks) *
                  decompressor.comp_info[i].height_in_blocks;
    if (!decompressor.arith_code && (static_cast<std::uint64_t>(count) * 8 < blocks))
        return truncatedJpeg;

    jpeg_start_decompress(&decompressor);
    // Rows are decoded straight into the buffer, which grows without a
    // zero-fill, so each byte is written once.
    pixels.resize(static_cast<std::size_t>(width * height * 4));
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    while (decompressor.output_scanline < decompressor.output_height)
    {
        JSAMPROW row = &pixels[decompressor.output_scanline * rowBytes];
        jpeg_read_scanlines(&decompressor, &row, 1);
    }
    // Reading to the end marker, so that a file cut just before it is refused too.
    jpeg_finish_decompress(&decompressor);

    // CMYK files store inverted ink (the Adobe convention): multiplying each
    // channel by K gives the RGB value.
    if (cmyk)
    {
        for (std::size_t i = 0; i < pixels.size(); i += 4)
        {
            const unsigned int k = pixels[i + 3];
            pixels[i + 0] = static_cast<std::uint8_t>(pixels[i + 0] * k / 255);
            pixels[i + 1] = static_cast<std::uint8_t>(pixels[i + 1] * k / 255);
            pixels[i + 2] = static_cast<std::uint8_t>(pixels[i + 2] * k / 255);
            pixels[i + 3] = 255;
        }
    }
    size = hx::Vector2u(static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    return nullptr;
}

struct JpegEncodeState
{
    jpeg_compress_struct compressor;
    JpegErrorManager errors;
};

// Kept apart from the caller so that the state libjpeg changes lives outside
// the function that calls setjmp, and no object with a destructor is skipped
// by the jump. Returns false when libjpeg reported a fatal error.
bool compressJpeg(JpegEncodeState& state, std::FILE* file, const std::uint8_t* rgba, unsigned int width,
                  unsigned int height)
{
    if (setjmp(state.errors.jump))
        return false;

    jpeg_compress_struct& compressor = state.compressor;
    jpeg_CreateCompress(&compressor, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    compressor.image_width = width;
    compressor.image_height = height;
    // libjpeg-turbo reads RGBA rows itself and skips the fourth byte, so alpha
    // is dropped (not blended) without an RGB copy of the image. The encoded
    // bytes are those of an RGB input with the same settings.
    compressor.input_components = 4;
    compressor.in_color_space = JCS_EXT_RGBA;
    jpeg_stdio_dest(&compressor, file);
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 90, TRUE);

    jpeg_start_compress(&compressor, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    while (compressor.next_scanline < compressor.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(rgba + compressor.next_scanline * rowBytes);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    // Flushes the last buffer and checks the stream, so write errors surface here.
    jpeg_finish_compress(&compressor);
    return true;
}

} // namespace

namespace hx::priv
{

// NOTE: JPEG files are decoded by libjpeg, not stb_image: the stb_image that
// Debian ships writes past a Huffman table on crafted files and can spin in
// its marker search, while libjpeg checks its input and reports every fault.
const char* decodeJpeg(const std::uint8_t* bytes, std::size_t count, PixelBuffer& pixels, Vector2u& size)
{
    JpegDecodeState state{};
    installErrorManager(state.errors, state.decompressor.err);
    const char* reason = decompressJpeg(state, bytes, static_cast<unsigned long>(count), pixels, size);
    // Safe whether or not the decompressor got created: it only frees what exists.
    jpeg_destroy_decompress(&state.decompressor);
    if (!reason)
        return nullptr;
    pixels.clear();
    // libjpeg's own message lives in the state, which ends here.
    if (reason == state.errors.message)
    {
        thread_local char message[JMSG_LENGTH_MAX];
        std::memcpy(message, state.errors.message, sizeof(message));
        return message;
    }
    return reason;
}

const char* encodeJpeg(std::FILE* file, const std::uint8_t* pixels, unsigned int width, unsigned int height)
{
    JpegEncodeState state{};
    installErrorManager(state.errors, state.compressor.err);
    const bool compressed = compressJpeg(state, file, pixels, width, height);
    // Safe whether or not the compressor got created: it only frees what exists.
    jpeg_destroy_compress(&state.compressor);
    if (compressed)
        return nullptr;
    thread_local char message[JMSG_LENGTH_MAX];
    std::memcpy(message, state.errors.message, sizeof(message));
    return message;
}

} // namespace hx::priv
