#include <halvex/system/Err.hpp>

#include <cstdio>
#include <streambuf>

namespace
{

// Collects up to 64 bytes, then hands them to stderr in one write; every flush
// writes what is pending, so a line reaches stderr whole at its std::endl.
class DefaultErrStreamBuf : public std::streambuf
{
public:
    DefaultErrStreamBuf()
    {
        char* buffer = new char[size];
        setp(buffer, buffer + size);
    }

    ~DefaultErrStreamBuf() override
    {
        // Text written without a final flush still reaches stderr at exit.
        writeOut();
        delete[] pbase();
    }

    DefaultErrStreamBuf(const DefaultErrStreamBuf&) = delete;
    DefaultErrStreamBuf& operator=(const DefaultErrStreamBuf&) = delete;

private:
    int overflow(int character) override
    {
        if (character == EOF)
        {
            writeOut();
            return 0;
        }
        if (pptr() == epptr())
            writeOut();
        *pptr() = static_cast<char>(character);
        pbump(1);
        return static_cast<unsigned char>(character);
    }

    int sync() override
    {
        writeOut();
        return 0;
    }

    void writeOut()
    {
        const std::ptrdiff_t count = pptr() - pbase();
        if (count == 0)
            return;
        std::fwrite(pbase(), 1, static_cast<std::size_t>(count), stderr);
        // NOTE: the C runtime gives stderr a 4 KiB buffer when it is not a console
        // (a pipe or a file), which would hold lines back until exit or a crash.
        std::fflush(stderr);
        setp(pbase(), epptr());
    }

    static constexpr int size = 64;
};

} // namespace

namespace hx
{

std::ostream& err()
{
    static DefaultErrStreamBuf buffer;
    static std::ostream stream(&buffer);
    return stream;
}

} // namespace hx
