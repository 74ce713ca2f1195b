#pragma once

namespace hx
{

// Base of every object that needs OpenGL. The first living resource starts the
// context machinery (a hidden shared context and the thread's internal context)
// and the last one tears it down, so constructing one guarantees that the
// constructing thread has a current context.
//
// Every thread that uses OpenGL gets an internal context of its own, freed when
// the thread ends. Only that thread can free it, so one that is still alive when
// the last resource dies is freed when its thread next needs a context, or ends.
class GlResource
{
protected:
    GlResource();
    // A copy is one more living resource, never a second owner of the same count.
    GlResource(const GlResource&);
    GlResource& operator=(const GlResource&) { return *this; }
    ~GlResource();

    // Makes some context current on the calling thread if none is.
    static void ensureGlContext();
};

} // namespace hx
