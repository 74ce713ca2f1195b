#pragma once

#include <halvex/system/Vector3.hpp>

namespace hx
{

// The one listener that every source is heard by.
class Listener
{
public:
    // 0 to 100 (the default), clamped; scales everything played.
    static void setGlobalVolume(float volume);
    static float getGlobalVolume();

    static void setPosition(float x, float y, float z);
    static void setPosition(const Vector3f& position);
    static Vector3f getPosition();

    // Where the listener looks, (0, 0, -1) by default; need not be of unit length.
    static void setDirection(float x, float y, float z);
    static void setDirection(const Vector3f& direction);
    static Vector3f getDirection();

    // Which way is up, (0, 1, 0) by default.
    static void setUpVector(float x, float y, float z);
    static void setUpVector(const Vector3f& upVector);
    static Vector3f getUpVector();
};

} // namespace hx
