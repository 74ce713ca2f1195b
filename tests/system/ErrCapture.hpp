#pragma once

#include <halvex/system/Err.hpp>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace hxtest
{

// Collects what the library writes to its error stream while it lives.
class ErrCapture
{
public:
    ErrCapture() : previous(hx::err().rdbuf(buffer.rdbuf())) {}
    ~ErrCapture() { hx::err().rdbuf(previous); }
    ErrCapture(const ErrCapture&) = delete;
    ErrCapture& operator=(const ErrCapture&) = delete;

    std::string text() const { return buffer.str(); }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::istringstream in(buffer.str());
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }

    // What was written since the last take, which starts the collection anew.
    std::string take()
    {
        std::string text = buffer.str();
        buffer.str(std::string());
        return text;
    }

private:
    std::ostringstream buffer;
    std::streambuf* previous;
};

} // namespace hxtest
