#pragma once

// The fixed-function state a render target sets up once for textured sprites,
// made with bare calls for the benchmarks' reference loops.
#include <windows.h>

#include <GL/gl.h>

namespace bench
{

// A vertex as the references write it, in the library's layout.
struct Corner
{
    float x, y;
    unsigned char color[4];
    float u, v;
};

// A transform as the references apply it: the affine part of its matrix.
struct Affine
{
    float a00, a01, a02, a10, a11, a12;
};

// One unit per pixel, y downwards, alpha blending, textures on.
inline void setUpPixelDrawing(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// What the render target's clear() does: no texture, the colour buffer
// cleared to opaque black.
inline void clearUnbound()
{
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

} // namespace bench
