// Uploading a 2048 x 2048 picture with Texture::loadFromImage, against the
// bare glTexImage2D call with the same pixels into a reused texture name (and
// the four parameters the library sets), timed with the performance counter,
// the side that goes first alternating upload by upload.
#include "BenchSupport.hpp"

#include "graphics/OpenGL.hpp"

#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/window/Context.hpp>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

const unsigned int side = 2048;
const int uploads = 20;
const int repetitions = 9;

} // namespace

int main()
{
    const bench::StealTime steal;
    hx::Context context;

    // Varied pixels, so that no layer can take a shortcut for uniform data.
    hx::Image image;
    image.create(side, side);
    for (unsigned int y = 0; y < side; ++y)
        for (unsigned int x = 0; x < side; ++x)
            image.setPixel(x, y,
                           hx::Color(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                     static_cast<std::uint8_t>(x ^ y), 255));
    const std::uint8_t* pixels = image.getPixelsPtr();

    hx::Texture texture;
    GLuint reference = 0;
    glGenTextures(1, &reference);

    // One untimed round each: the first allocation of the storage is not what
    // is measured.
    if (!texture.loadFromImage(image))
        return 1;
    glBindTexture(GL_TEXTURE_2D, reference);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glFinish();

    std::vector<double> ratios;
    for (int r = 0; r < repetitions; ++r)
    {
        // Interleaved one by one, so a slow moment of the machine hits both
        // sides; glFinish after each upload, since the driver may defer the copy.
        double library = 0;
        double bare = 0;
        const auto upload = [&] {
            const double start = bench::nowSeconds();
            texture.loadFromImage(image);
            glFinish();
            library += bench::nowSeconds() - start;
        };
        const auto uploadBare = [&] {
            const double start = bench::nowSeconds();
            glBindTexture(GL_TEXTURE_2D, reference);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glFinish();
            bare += bench::nowSeconds() - start;
        };
        for (int i = 0; i < uploads; ++i)
        {
            if (i % 2 == 0)
            {
                upload();
                uploadBare();
            }
            else
            {
                uploadBare();
                upload();
            }
        }
        library *= 1e6;
        bare *= 1e6;

        std::printf("repetition %d: loadFromImage %.0f us, glTexImage2D %.0f us, ratio %.3f\n", r, library,
                    bare, library / bare);
        ratios.push_back(library / bare);
    }

    glDeleteTextures(1, &reference);
    steal.print();
    std::printf("median ratio loadFromImage / glTexImage2D: %.3f (%s)\n", bench::median(ratios),
                bench::spread(ratios).c_str());
    return 0;
}
