#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace hx
{

namespace priv
{

// An allocator whose containers default-initialise the elements they add, which
// for bytes means not writing them at all. For buffers filled whole right after
// they grow, decoded pixels above all, where a zero-fill first only costs time.
template <typename T>
class DefaultInitAllocator : public std::allocator<T>
{
public:
    template <typename U>
    struct rebind
    {
        using other = DefaultInitAllocator<U>;
    };

    DefaultInitAllocator() noexcept = default;

    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept
    {
    }

    template <typename U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
        ::new (static_cast<void*>(place)) U;
    }

    template <typename U, typename... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

} // namespace priv

} // namespace hx
