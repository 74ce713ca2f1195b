/*
 * Swaps a string buffer into hx::err() for the object's lifetime; the destructor puts the old one
 * back.
 */
#pragma once

#include <halvex/system/Err.hpp>

#include <sstream>
#include <streambuf>
#include <string>

// Captures what the library writes to its error stream.
class ErrCapture
{
public:
    ErrCapture() : previous(hx::err().rdbuf(buffer.rdbuf())) {}
    ~ErrCapture() { hx::err().rdbuf(previous); }
    ErrCapture(const ErrCapture&) = delete;
    ErrCapture& operator=(const ErrCapture&) = delete;

    std::string take()
    {
        std::string text = buffer.str();
        buffer.str(std::string());
        return text;
    }

private:
    // Declared before previous, whose initialiser already uses this buffer.
    std::ostringstream buffer;
    std::streambuf* previous;
};
