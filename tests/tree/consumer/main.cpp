#include <halvex/System.hpp>

#include <cstdio>

int main()
{
    hx::Clock clock;
    hx::sleep(hx::milliseconds(2));
    if (clock.getElapsedTime() < hx::milliseconds(1))
        return 1;
    std::puts("consumer ok");
    return 0;
}
