/*
 * Builds the Win32 cursor handle behind a cursor object, either from a shared system cursor or
 * from RGBA pixels turned into a 32-bit bitmap. Both loaders finish in replace, which swaps the
 * handle together with its ownership flag and destroys the old one only if it was made here. A
 * load that fails returns earlier, so the previous cursor stays in use.
 */
#include "window/win32/CursorImpl.hpp"

#include "system/win32/Win32Error.hpp"

#include <cstring>

namespace hx::priv
{

namespace
{

// Indexed by Cursor::Type, so the entries must keep the order of that enumeration.
const LPCWSTR systemCursors[Cursor::TypeCount] = {
    IDC_ARROW,    IDC_WAIT,     IDC_APPSTARTING, IDC_IBEAM, IDC_HAND, IDC_SIZEWE, IDC_SIZENS,
    IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEALL,     IDC_CROSS, IDC_HELP, IDC_NO,
};

} // namespace

CursorImpl::~CursorImpl()
{
    // A null replacement puts the arrow on screen if this cursor is showing, then destroys an
    // owned handle.
    replace(NULL, false);
}

bool CursorImpl::loadFromSystem(Cursor::Type type)
{
    HCURSOR system = type >= 0 && type < Cursor::TypeCount ? LoadCursorW(NULL, systemCursors[type]) : NULL;
    if (!system)
    {
        writeWin32Error("Failed to load the system cursor: ", GetLastError());
        return false;
    }
    // System cursors are shared, so the handle is marked as not owned and is never destroyed here.
    replace(system, false);
    return true;
}

bool CursorImpl::loadFromPixels(const std::uint8_t* pixels, Vector2u size, Vector2u hotspot)
{
    BITMAPV5HEADER header = {};
    header.bV5Size = sizeof(header);
    header.bV5Width = static_cast<LONG>(size.x);
    // Negative: rows top first, as the pixels come.
    header.bV5Height = -static_cast<LONG>(size.y);
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;

    void* bits = nullptr;
    HDC screen = GetDC(NULL);
    HBITMAP color = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                     &bits, NULL, 0);
    ReleaseDC(NULL, screen);
    // The alpha channel decides; the mask only has to exist.
    HBITMAP mask = CreateBitmap(static_cast<int>(size.x), static_cast<int>(size.y), 1, 1, NULL);
    if (!color || !mask)
    {
        writeWin32Error("Failed to create the cursor from pixels: ", GetLastError());
        if (color)
            DeleteObject(color);
        if (mask)
            DeleteObject(mask);
        return false;
    }

    // BGRA in memory.
    auto* out = static_cast<std::uint8_t*>(bits);
    const std::size_t count = static_cast<std::size_t>(size.x) * size.y;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Red and blue trade places: input bytes 10, 20, 30, 255 are stored as 30, 20, 10, 255.
        out[i * 4 + 0] = pixels[i * 4 + 2];
        out[i * 4 + 1] = pixels[i * 4 + 1];
        out[i * 4 + 2] = pixels[i * 4 + 0];
        out[i * 4 + 3] = pixels[i * 4 + 3];
    }

    ICONINFO info = {};
    info.fIcon = FALSE;
    info.xHotspot = hotspot.x;
    info.yHotspot = hotspot.y;
    info.hbmMask = mask;
    info.hbmColor = color;
    HCURSOR created = CreateIconIndirect(&info);
    // Read at once, because the deletions below could overwrite the error code.
    const DWORD error = GetLastError();
    // The cursor holds copies of both bitmaps.
    DeleteObject(color);
    DeleteObject(mask);
    if (!created)
    {
        writeWin32Error("Failed to create the cursor from pixels: ", error);
        return false;
    }
    replace(created, true);
    return true;
}

void CursorImpl::replace(HCURSOR newHandle, bool newOwned)
{
    HCURSOR old = handle;
    const bool oldOwned = owned;
    handle = newHandle;
    owned = newOwned;
    if (!old)
        return;
    // A window showing the old cursor must never be left on a destroyed one.
    if (GetCursor() == old)
        SetCursor(newHandle ? newHandle : LoadCursorW(NULL, IDC_ARROW));
    if (oldOwned)
        DestroyCursor(old);
}

} // namespace hx::priv
