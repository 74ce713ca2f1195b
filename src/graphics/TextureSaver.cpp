/*
 * Asks GL for the bound 2D texture's name at construction; the destructor rebinds it.
 */
#include "graphics/TextureSaver.hpp"

#include "graphics/OpenGL.hpp"

namespace hx::priv
{

TextureSaver::TextureSaver()
{
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &textureBinding);
}

TextureSaver::~TextureSaver()
{
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textureBinding));
}

} // namespace hx::priv
