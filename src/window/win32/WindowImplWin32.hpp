#pragma once

#include "window/WindowImpl.hpp"
#include "window/win32/ModalLoop.hpp"

#include <halvex/system/Vector2.hpp>
#include <halvex/window/Keyboard.hpp>
#include <halvex/window/VideoMode.hpp>

#include <windows.h>

#include <bitset>
#include <cstdint>
#include <memory>

namespace hx
{

class String;
struct ContextSettings;

namespace priv
{

// A native window, created with the library's own class or adopted from the
// application by subclassing; its messages become events in the base's queue.
// A created window's polls return during the system's move, size and menu
// loops; an adopted window is pumped by the application's own loop, which
// such a loop holds as before.
class WindowImplWin32 : public WindowImpl
{
public:
    // Adopts a window of the application; it stays the application's, and so
    // does its user data. The window is subclassed through the system's
    // subclass chain, which other subclassers may join and leave in any order.
    explicit WindowImplWin32(WindowHandle handle);

    // When CreateWindowExW fails the object is still usable: its handle is null,
    // every operation acts on nothing and no events arrive.
    WindowImplWin32(VideoMode mode, const String& title, unsigned int style, const ContextSettings& settings);

    ~WindowImplWin32() override;

    WindowHandle getSystemHandle() const override;
    Vector2<int> getPosition() const override;
    void setPosition(const Vector2<int>& position) override;
    Vector2<unsigned int> getSize() const override;
    void setSize(const Vector2<unsigned int>& size) override;
    void setTitle(const String& title) override;
    void setIcon(unsigned int width, unsigned int height, const unsigned char* pixels) override;
    void setVisible(bool visible) override;
    void setMouseCursorVisible(bool visible) override;
    void setKeyRepeatEnabled(bool enabled) override;
    void requestFocus() override;
    bool hasFocus() const override;
    void setLiveResize(bool enabled) override;

    // The desktop side, in WindowDesktop.cpp.
    void setMouseCursor(const std::shared_ptr<CursorImpl>& cursor) override;
    void setMouseCursorGrabbed(bool grabbed) override;
    void setRawMouseMotionEnabled(bool enabled) override;
    void setFileDropAccepted(bool accepted) override;
    void setFullscreen(bool fullscreen) override;
    float getContentScale() const override;

protected:
    // Pumps the pending messages of the calling thread, up to 1024 of them or
    // 10 ms, so that a flood from another thread cannot hold the caller; what
    // is left is taken by the next call, in order. Nothing for an adopted window,
    // whose messages the application pumps. Returns while a modal loop of the
    // system still runs; the next call resumes it.
    void processEvents() override;

    bool pumpsMessages() const override;

private:
    struct Modifiers
    {
        bool alt;
        bool control;
        bool shift;
        bool win;
    };

    // NOTE: each GetKeyState costs a round trip to the wine server (3 to 40 us,
    // up to a hundred bare SendMessageW), so the state is sampled once and the
    // sample kept until it may be stale. The state GetKeyState reports changes
    // only as the thread takes input messages from its queue, and every message
    // that can change the modifiers for this window says so: their own key
    // messages, a change of its focus, the end of a modal loop (which takes the
    // keys typed while it runs). Each window keeps its own sample, since only
    // its own messages tell it when the sample is stale.
    struct ModifierSample
    {
        Modifiers modifiers;
        bool valid;
    };

    static void registerWindowClass();
    static void pumpMessages();
    void switchToFullscreen(const VideoMode& mode);
    // Whether this window changed the display mode; and the change undone.
    bool fullscreenWindowIsThis() const;
    void leaveDisplayMode();
    void cleanup();
    void setTracking(bool track);
    Modifiers currentModifiers();
    void reportSizeIfChanged();
    void refreshClientArea();

    // Turns one message into the base's input calls; the helpers below take
    // the messages that need more than one line.
    void translateMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void translateModalLoop(UINT message);
    void translateKey(bool pressed, WPARAM wParam, LPARAM lParam);
    void releaseKeysTakenByMenu();
    void translateCharacter(WPARAM wParam, LPARAM lParam);
    void translateWheel(UINT message, WPARAM wParam, LPARAM lParam);
    void translateButton(UINT message, WPARAM wParam, LPARAM lParam);
    void translateMouseMove(WPARAM wParam, LPARAM lParam);
    // The messages of the desktop around the window (WindowDesktop.cpp).
    void translateDesktopMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void translateRawInput(LPARAM lParam);
    void translateDroppedFiles(WPARAM wParam);
    void translateDpiChange(WPARAM wParam, LPARAM lParam);

    // What shows over the client area: nothing while hidden, else the user's
    // cursor while it lives and has an image, else the arrow.
    HCURSOR clientCursor() const;
    // Whether the window answers WM_SETCURSOR over its client area itself
    // instead of letting the procedures below choose: always for a created
    // window, for an adopted one only when hidden or given a cursor.
    bool holdsClientCursor() const;
    // Clips the pointer to the client area while grabbed and focused, and lets
    // it go otherwise.
    void updateGrab();
    void releaseDesktop();
    void captureChanged(HWND newCapture);

    // The window procedures: of the library's class, and of an adopted window's
    // entry in its subclass chain.
    static LRESULT CALLBACK globalOnEvent(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK subclassOnEvent(HWND handle, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR id, DWORD_PTR object);

    HWND handle;
    // For an adopted window while our subclass is in its chain: the window
    // procedure as it was right after subclassing (the chain's dispatcher);
    // 0 otherwise.
    LONG_PTR subclassedProcedure;
    HICON icon;
    bool keyRepeatEnabled;
    Vector2<unsigned int> lastSize;
    bool resizing;
    std::uint16_t highSurrogate;
    bool mouseInside;
    // The client rectangle as of the last size or frame change. Pointer
    // tracking reads it on every move, and GetClientRect is far dearer.
    RECT clientArea;
    // This window took the pointer capture and has not lost it since.
    bool capturing;
    // The buttons whose press was reported and whose release was not, one bit
    // per Mouse::Button; and where the pointer was last seen, in client
    // coordinates, for the releases that the system delivers elsewhere.
    unsigned int buttonsDown = 0;
    POINT pointer = {};
    // The keys whose press was reported and whose release was not, by
    // virtual key, and the key each press reported.
    std::bitset<256> keysDown;
    Keyboard::Key keyOfDown[256] = {};
    // True for a window created here: destroyed and counted by this object.
    // Adoption cannot be read from subclassedProcedure alone, which stays 0
    // when subclassing fails.
    bool ownsHandle;
    // Resized for every step of a border drag, not only at its end.
    bool liveResize;
    ModifierSample modifierSample = {};
    // Created windows only.
    std::unique_ptr<ModalLoop> modalLoop;

    // The desktop side.
    bool cursorVisible = true;
    std::weak_ptr<CursorImpl> userCursor;
    bool cursorGrabbed = false;
    // This window set the system's clip rectangle and has not let it go.
    bool clipping = false;
    bool rawMouseMotion = false;
    // The last absolute position of a device that reports positions (a pen,
    // a remote session), for turning them into motion.
    POINT rawAbsolute = {};
    bool rawAbsoluteValid = false;
    bool fileDropAccepted = false;
    // A created window's style as made, to come back to from Style::Fullscreen.
    DWORD createdStyle = 0;
    // What setFullscreen(true) replaced, put back by setFullscreen(false).
    bool borderless = false;
    LONG windowedStyle = 0;
    LONG windowedExStyle = 0;
    RECT windowedRect = {};
};

} // namespace priv

} // namespace hx
