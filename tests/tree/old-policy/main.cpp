#include <halvex/System.hpp>

#include <cstdio>

int main()
{
    std::printf("old policy ok %d\n", static_cast<int>(hx::seconds(1.5f).asMilliseconds()));
    return 0;
}
