// The audio thread on WASAPI: shared mode, event driven, on the default
// render endpoint, in the endpoint's own mix format when it is float.
#include "audio/AudioDevice.hpp"
#include "audio/Mixer.hpp"
#include "system/win32/Win32Error.hpp"

#include <halvex/system/Err.hpp>

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace hx::priv
{
namespace
{

// Spelled out rather than taken from uuid libraries, which differ between toolchains.
const CLSID clsidDeviceEnumerator = {
    0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};
const IID iidDeviceEnumerator = {
    0xA95664D2, 0x9614, 0x4F35, {0xA7, 0x46, 0xDE, 0x8D, 0xB6, 0x36, 0x17, 0xE6}};
const IID iidAudioClient = {0x1CB9AD4C, 0xDBFA, 0x4C32, {0xB1, 0x78, 0xC2, 0xF5, 0x68, 0xA7, 0x03, 0xB2}};
const IID iidRenderClient = {0xF294ACFC, 0x3146, 0x4483, {0xA7, 0xBF, 0xAD, 0xDC, 0xA7, 0xC2, 0x60, 0xE2}};
const IID iidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID iidNotificationClient = {
    0x7991EEC9, 0x7E89, 0x4D85, {0x83, 0x90, 0x6C, 0x70, 0x3C, 0xEC, 0x60, 0xC0}};
const GUID subtypeFloat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// The stream's buffer, and how much of it is kept queued. Under Wine's ALSA
// driver, less than about 50 ms queued lets its 10 ms tick find a period
// missing and insert silence; more only adds latency to a sound started while
// others play.
constexpr REFERENCE_TIME bufferDuration = 1000000; // 100 ms in 100 ns units
constexpr unsigned int queuedMilliseconds = 60;

std::atomic<bool> lossRequested{false};

// "what failed, 0x88890004": the code too, since the system has no text for
// most of the audio engine's own codes.
std::string failure(const char* step, HRESULT result)
{
    char code[16];
    std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(result));
    return std::string(" (") + step + ", " + code + "): ";
}
std::atomic<DWORD> runningThreadId{0};

template <typename T>
void release(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// Told by the system when the default output changes; wakes the thread.
class DeviceWatch : public IMMNotificationClient
{
public:
    explicit DeviceWatch(HANDLE wake) : wake(wake) {}

    std::atomic<bool> changed{false};

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, iidUnknown) || IsEqualIID(iid, iidNotificationClient))
        {
            *object = static_cast<IMMNotificationClient*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the thread's stack and outlives its registration.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override
    {
        if (flow == eRender && role == eConsole)
        {
            changed = true;
            SetEvent(wake);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }

private:
    HANDLE wake;
};

// One open stream on the default endpoint.
class Output
{
public:
    explicit Output(HANDLE event) : event(event) {}
    ~Output() { close(); }

    // What failed, for the message, when open returns a failure.
    const char* step = "";

    HRESULT open(IMMDeviceEnumerator* enumerator)
    {
        step = "no default output device";
        HRESULT hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device);
        if (SUCCEEDED(hr))
        {
            step = "the device did not activate";
            hr = device->Activate(iidAudioClient, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client));
        }
        WAVEFORMATEX* mix = nullptr;
        if (SUCCEEDED(hr))
        {
            step = "the device has no mix format";
            hr = client->GetMixFormat(&mix);
        }
        if (SUCCEEDED(hr))
        {
            step = "the stream did not initialise";
            hr = initialize(*mix);
            CoTaskMemFree(mix);
        }
        if (SUCCEEDED(hr))
            hr = client->GetBufferSize(&bufferFrames);
        if (SUCCEEDED(hr))
            hr = client->GetService(iidRenderClient, reinterpret_cast<void**>(&render));
        if (SUCCEEDED(hr))
            hr = client->SetEventHandle(event);
        if (FAILED(hr))
            close();
        return hr;
    }

    void close()
    {
        if (client && started)
            client->Stop();
        started = false;
        release(render);
        release(client);
        release(device);
    }

    HRESULT start()
    {
        const HRESULT hr = client->Start();
        started = SUCCEEDED(hr);
        return hr;
    }

    // Queues frames from the mixer up to the queued target; returns whether
    // the mixer still has voices, or a failure in hr.
    bool write(Mixer& mixer, HRESULT& hr, UINT32& padding)
    {
        hr = client->GetCurrentPadding(&padding);
        if (FAILED(hr))
            return false;
        // With nothing to play, the queue drains instead of filling with silence.
        if (!mixer.hasVoices())
            return false;
        const UINT32 target = std::min<UINT32>(bufferFrames, rate * queuedMilliseconds / 1000);
        if (padding >= target)
            return true;
        const UINT32 frames = target - padding;
        BYTE* data = nullptr;
        hr = render->GetBuffer(frames, &data);
        if (FAILED(hr))
            return false;
        bool active;
        if (isFloat)
        {
            active = mixer.render(reinterpret_cast<float*>(data), frames, channels, rate);
        }
        else
        {
            converted.resize(static_cast<std::size_t>(frames) * channels);
            active = mixer.render(converted.data(), frames, channels, rate);
            auto* out = reinterpret_cast<short*>(data);
            for (std::size_t i = 0; i < converted.size(); ++i)
                out[i] = static_cast<short>(std::lround(converted[i] * 32767.f));
        }
        hr = render->ReleaseBuffer(frames, 0);
        padding += frames;
        return active;
    }

private:
    HRESULT initialize(const WAVEFORMATEX& mix)
    {
        const bool mixIsFloat =
            mix.wBitsPerSample == 32 &&
            (mix.wFormatTag == WAVE_FORMAT_IEEE_FLOAT ||
             (mix.wFormatTag == WAVE_FORMAT_EXTENSIBLE && mix.cbSize >= 22 &&
              IsEqualGUID(reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(mix).SubFormat, subtypeFloat)));
        channels = mix.nChannels;
        rate = mix.nSamplesPerSec;
        const DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_NOPERSIST;
        if (mixIsFloat)
        {
            isFloat = true;
            return client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, bufferDuration, 0, &mix, nullptr);
        }
        // Any other mix format: 16-bit stereo, converted by the engine.
        WAVEFORMATEX pcm = {};
        pcm.wFormatTag = WAVE_FORMAT_PCM;
        pcm.nChannels = 2;
        pcm.nSamplesPerSec = rate;
        pcm.wBitsPerSample = 16;
        pcm.nBlockAlign = 4;
        pcm.nAvgBytesPerSec = rate * 4;
        channels = 2;
        isFloat = false;
        return client->Initialize(AUDCLNT_SHAREMODE_SHARED,
                                  flags | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                                      AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
                                  bufferDuration, 0, &pcm, nullptr);
    }

    HANDLE event;
    IMMDevice* device = nullptr;
    IAudioClient* client = nullptr;
    IAudioRenderClient* render = nullptr;
    UINT32 bufferFrames = 0;
    unsigned int channels = 2;
    unsigned int rate = 48000;
    bool isFloat = true;
    bool started = false;
    std::vector<float> converted;
};

struct ThreadStart
{
    Mixer* mixer;
    HANDLE opened;
    bool ok;
};

// The thread's whole life: open, feed until idle, close.
void runThread(ThreadStart& start)
{
    Mixer& mixer = *start.mixer;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    IMMDeviceEnumerator* enumerator = nullptr;
    HRESULT hr = event ? CoCreateInstance(clsidDeviceEnumerator, nullptr, CLSCTX_ALL, iidDeviceEnumerator,
                                          reinterpret_cast<void**>(&enumerator))
                       : HRESULT_FROM_WIN32(GetLastError());
    Output output(event);
    if (SUCCEEDED(hr))
        hr = output.open(enumerator);
    else
        output.step = "no device enumerator";
    const bool opened = SUCCEEDED(hr);
    if (!opened)
    {
        static bool warned = false;
        if (!warned)
        {
            writeWin32Error("Failed to open the audio device" + failure(output.step, hr),
                            static_cast<DWORD>(hr));
            warned = true;
        }
    }
    // The caller waits for this much only, and its record goes with it: from
    // here on it may hold the mixer.
    start.ok = opened;
    SetEvent(start.opened);

    DeviceWatch watch(event);
    const bool watching = opened && SUCCEEDED(enumerator->RegisterEndpointNotificationCallback(&watch));
    bool running = opened;
    bool active = true;
    UINT32 padding = 0;
    if (running)
    {
        active = output.write(mixer, hr, padding);
        if (SUCCEEDED(hr))
            hr = output.start();
    }
    while (running)
    {
        const bool lost = FAILED(hr) || lossRequested.exchange(false) || watch.changed.exchange(false);
        if (lost)
        {
            output.close();
            hr = output.open(enumerator);
            if (SUCCEEDED(hr))
            {
                err() << "The audio device was lost or changed: playback goes on on the default device"
                      << std::endl;
                active = output.write(mixer, hr, padding);
                if (SUCCEEDED(hr))
                    hr = output.start();
                continue;
            }
            writeWin32Error("The audio device was lost and none can be opened" + failure(output.step, hr),
                            static_cast<DWORD>(hr));
            mixer.deviceGone();
            break;
        }
        WaitForSingleObject(event, 100);
        if (mixer.isShuttingDown())
        {
            mixer.finishIfIdle();
            break;
        }
        // Idle, the queued tail plays out before the thread ends; a source
        // started meanwhile is picked up by the next write.
        active = output.write(mixer, hr, padding);
        if (FAILED(hr))
            continue;
        mixer.service();
        if (!active && padding == 0 && mixer.finishIfIdle())
            break;
    }

    if (watching)
        enumerator->UnregisterEndpointNotificationCallback(&watch);
    output.close();
    release(enumerator);
    if (event)
        CloseHandle(event);
    if (SUCCEEDED(com))
        CoUninitialize();
}

DWORD WINAPI threadEntry(void* parameter)
{
    auto& start = *static_cast<ThreadStart*>(parameter);
    Mixer& mixer = *start.mixer;
    runningThreadId = GetCurrentThreadId();
    runThread(start);
    runningThreadId = 0;
    // The last touch of the mixer: from here it may be destroyed.
    mixer.threadEnded();
    return 0;
}

} // namespace

namespace AudioDevice
{

bool startThread(Mixer& mixer)
{
    ThreadStart start{&mixer, CreateEventW(nullptr, TRUE, FALSE, nullptr), false};
    if (!start.opened)
    {
        writeWin32Error("Failed to start the audio thread: ", GetLastError());
        return false;
    }
    mixer.threadStarted();
    HANDLE thread = CreateThread(nullptr, 0, &threadEntry, &start, 0, nullptr);
    if (!thread)
    {
        const DWORD error = GetLastError();
        mixer.threadEnded();
        writeWin32Error("Failed to start the audio thread: ", error);
        CloseHandle(start.opened);
        return false;
    }
    // The thread is not joined: it ends by itself, and the mixer counts it.
    CloseHandle(thread);
    WaitForSingleObject(start.opened, INFINITE);
    CloseHandle(start.opened);
    return start.ok;
}

void simulateDeviceLoss()
{
    lossRequested = true;
}

unsigned long getThreadId()
{
    return runningThreadId.load();
}

} // namespace AudioDevice

} // namespace hx::priv
