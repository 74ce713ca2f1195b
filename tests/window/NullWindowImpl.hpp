#pragma once

#include "window/WindowImpl.hpp"

#include <halvex/system/String.hpp>

namespace hxtest
{

// A platform window with no platform behind it: every window operation does
// nothing, so a test sees only the base's queue and pollers.
class NullWindowImpl : public hx::priv::WindowImpl
{
public:
    hx::WindowHandle getSystemHandle() const override { return nullptr; }
    hx::Vector2<int> getPosition() const override { return {}; }
    void setPosition(const hx::Vector2<int>&) override {}
    hx::Vector2<unsigned int> getSize() const override { return {}; }
    void setSize(const hx::Vector2<unsigned int>&) override {}
    void setTitle(const hx::String&) override {}
    void setIcon(unsigned int, unsigned int, const unsigned char*) override {}
    void setVisible(bool) override {}
    void setMouseCursorVisible(bool) override {}
    void setKeyRepeatEnabled(bool) override {}
    void requestFocus() override {}
    bool hasFocus() const override { return false; }
};

} // namespace hxtest
