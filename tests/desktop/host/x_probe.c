/* What the X server shows of a Wine program, for the desktop tests:
 *   x_probe cursor        the cursor image: "width height xhot yhot" on the
 *                         first line, then each pixel as 8 hex digits of
 *                         premultiplied ARGB, rows top first
 *   x_probe title WINDOW  the window's _NET_WM_NAME bytes in hex */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int cursor(Display* display)
{
    int event, error;
    if (!XFixesQueryExtension(display, &event, &error))
        return 2;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image)
        return 3;
    printf("%u %u %u %u\n", image->width, image->height, image->xhot, image->yhot);
    for (unsigned int i = 0; i < (unsigned int)image->width * image->height; ++i)
        printf("%08lx%c", image->pixels[i] & 0xFFFFFFFFul, (i + 1) % image->width ? ' ' : '\n');
    XFree(image);
    return 0;
}

static int title(Display* display, Window window)
{
    Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* value = NULL;
    if (XGetWindowProperty(display, window, name, 0, 65536, False, AnyPropertyType, &type, &format, &count, &after,
                           &value) != Success ||
        !value)
        return 4;
    for (unsigned long i = 0; i < count; ++i)
        printf("%02x", value[i]);
    printf("\n");
    XFree(value);
    return 0;
}

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(NULL);
    if (!display)
        return 1;
    int result = 5;
    if (argc == 2 && strcmp(argv[1], "cursor") == 0)
        result = cursor(display);
    else if (argc == 3 && strcmp(argv[1], "title") == 0)
        result = title(display, (Window)strtoul(argv[2], NULL, 0));
    XCloseDisplay(display);
    return result;
}
