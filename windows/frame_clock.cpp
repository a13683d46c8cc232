// The system's frame clock and the display's refresh rate; see frame_clock.h.
#include "windows/frame_clock.h"

#include <windows.h>

#include <mmsystem.h>

namespace {

// Ticks per second of the performance counter; 0 where the system has none.
uint64_t counter_frequency() {
    LARGE_INTEGER frequency = {};
    return QueryPerformanceFrequency(&frequency) ? static_cast<uint64_t>(frequency.QuadPart) : 0;
}

uint64_t system_now_us() {
    static const uint64_t frequency = counter_frequency();
    LARGE_INTEGER count = {};
    if (frequency == 0 || !QueryPerformanceCounter(&count))
        return uint64_t{timeGetTime()} * 1000; // milliseconds, at the timer's raised resolution
    const auto ticks = static_cast<uint64_t>(count.QuadPart);
    // In two parts, so that the product cannot overflow however long the system has been up.
    return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
}

uint32_t system_refresh_rate_hz() {
    HDC screen = GetDC(nullptr);
    const int rate = screen ? GetDeviceCaps(screen, VREFRESH) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return rate > 0 ? static_cast<uint32_t>(rate) : 0;
}

} // namespace

const FrameClock system_frame_clock = {system_now_us, system_refresh_rate_hz};
