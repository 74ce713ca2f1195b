/* Preloaded into Wine's processes by the gamepad test; acts only in the one
 * that hosts Wine's gamepad bus. There, once the bus has started SDL's joystick
 * subsystem, it plays a controller of SDL's virtual driver from a control
 * file, so that the controller reaches XInput through Wine's own stack.
 *
 * The control file holds one line:
 *   <serial> <attached 0|1> <buttons, hex mask of SDL controller buttons>
 *   <leftx> <lefty> <rightx> <righty> <lefttrigger> <righttrigger>
 * and is applied whenever its serial changes. Each rumble request the bus
 * passes on is appended to the rumble file as "<low> <high>", and the serial
 * last applied is written to the applied file.
 * Environment: HX_PAD_CONTROL, HX_PAD_RUMBLE, HX_PAD_APPLIED. */
#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define FUNCTIONS(X)                                                                                         \
    X(Uint32, SDL_WasInit, (Uint32))                                                                         \
    X(int, SDL_JoystickAttachVirtualEx, (const SDL_VirtualJoystickDesc*))                                    \
    X(int, SDL_JoystickDetachVirtual, (int))                                                                 \
    X(int, SDL_NumJoysticks, (void))                                                                         \
    X(SDL_bool, SDL_JoystickIsVirtual, (int))                                                                \
    X(SDL_Joystick*, SDL_JoystickOpen, (int))                                                                \
    X(void, SDL_JoystickClose, (SDL_Joystick*))                                                              \
    X(int, SDL_JoystickSetVirtualAxis, (SDL_Joystick*, int, Sint16))                                         \
    X(int, SDL_JoystickSetVirtualButton, (SDL_Joystick*, int, Uint8))

#define DECLARE(ret, name, args) static ret(*p_##name) args;
FUNCTIONS(DECLARE)

static const char* rumbleFile;

static int SDLCALL rumble(void* userdata, Uint16 low, Uint16 high)
{
    (void)userdata;
    FILE* out = fopen(rumbleFile, "a");
    if (out)
    {
        fprintf(out, "%u %u\n", (unsigned)low, (unsigned)high);
        fclose(out);
    }
    return 0;
}

static void pause_ms(long ms)
{
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

static int find_virtual(void)
{
    for (int i = 0; i < p_SDL_NumJoysticks(); ++i)
        if (p_SDL_JoystickIsVirtual(i))
            return i;
    return -1;
}

static void* play(void* unused)
{
    (void)unused;
    const char* controlFile = getenv("HX_PAD_CONTROL");
    const char* appliedFile = getenv("HX_PAD_APPLIED");
    void* sdl = NULL;
    /* The bus loads SDL and starts its joystick subsystem some time after the
     * process starts; give it a minute. */
    for (int i = 0; i < 6000 && !sdl; ++i, pause_ms(10))
        sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!sdl)
        return NULL;
#define LOAD(ret, name, args)                                                                                \
    if (!(p_##name = (ret(*) args)dlsym(sdl, #name)))                                                        \
        return NULL;
    FUNCTIONS(LOAD)
    for (int i = 0; i < 6000 && !p_SDL_WasInit(SDL_INIT_JOYSTICK); ++i)
        pause_ms(10);

    long applied = -1;
    SDL_Joystick* joystick = NULL;
    for (;;)
    {
        pause_ms(5);
        FILE* in = fopen(controlFile, "r");
        if (!in)
            continue;
        long serial = 0;
        int attached = 0;
        unsigned int buttons = 0;
        int axes[6] = {0};
        const int fields = fscanf(in, "%ld %d %x %d %d %d %d %d %d", &serial, &attached, &buttons, &axes[0],
                                  &axes[1], &axes[2], &axes[3], &axes[4], &axes[5]);
        fclose(in);
        if (fields != 9 || serial == applied)
            continue;

        if (attached && !joystick)
        {
            SDL_VirtualJoystickDesc desc;
            memset(&desc, 0, sizeof(desc));
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
            /* An Xbox 360 controller's ids, which Wine's bus offers to XInput. */
            desc.vendor_id = 0x045e;
            desc.product_id = 0x028e;
            desc.button_mask = (1u << desc.nbuttons) - 1;
            desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
            desc.name = "halvex test pad";
            desc.Rumble = rumble;
            const int index = p_SDL_JoystickAttachVirtualEx(&desc);
            if (index >= 0)
                joystick = p_SDL_JoystickOpen(index);
        }
        else if (!attached && joystick)
        {
            p_SDL_JoystickClose(joystick);
            joystick = NULL;
            const int index = find_virtual();
            if (index >= 0)
                p_SDL_JoystickDetachVirtual(index);
        }
        if (joystick)
        {
            for (int b = 0; b <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT; ++b)
                p_SDL_JoystickSetVirtualButton(joystick, b, (buttons >> b) & 1);
            for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
                p_SDL_JoystickSetVirtualAxis(joystick, a, (Sint16)axes[a]);
        }
        applied = serial;
        FILE* out = fopen(appliedFile, "w");
        if (out)
        {
            fprintf(out, "%ld\n", serial);
            fclose(out);
        }
    }
    return NULL;
}

__attribute__((constructor)) static void start(void)
{
    char command[4096] = {0};
    FILE* in = fopen("/proc/self/cmdline", "r");
    if (!in)
        return;
    const size_t length = fread(command, 1, sizeof(command) - 1, in);
    fclose(in);
    for (size_t i = 0; i < length; ++i)
        if (command[i] == '\0')
            command[i] = ' ';
    rumbleFile = getenv("HX_PAD_RUMBLE");
    if (!strstr(command, "winedevice") || !getenv("HX_PAD_CONTROL") || !rumbleFile ||
        !getenv("HX_PAD_APPLIED"))
        return;
    pthread_t thread;
    if (pthread_create(&thread, NULL, play, NULL) == 0)
        pthread_detach(thread);
}
