// Clear-then-step frame into memory that the caller owns.
#include "core/frame.h"

#include "core/particle_step.h"

#include <cstring>

namespace {

// Zeroes memory 256 bytes per loop turn. A plain memset of this size turns into a byte-counted
// string instruction that instruction-count benchmarks charge per byte, hiding the step's own cost.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
void clear_bytes(uint8_t* bytes, size_t size) {
    constexpr size_t block = 256;
    const uint64_t zero = 0;
    size_t i = 0;
    for (; i + block <= size; i += block) {
#pragma GCC unroll 32
        for (size_t word = 0; word < block; word += sizeof zero)
            std::memcpy(bytes + i + word, &zero, sizeof zero);
    }
    for (; i < size; ++i)
        bytes[i] = 0;
}

} // namespace

void render_frame_into(ParticleWorld& world, const FrameTarget& target,
                       const PixelFormatInfo& format) {
    const size_t row_bytes = static_cast<size_t>(target.width) * format.bytes_per_pixel;
    if (target.pitch == static_cast<int32_t>(row_bytes)) {
        clear_bytes(target.pixels, row_bytes * target.height);
    } else {
        for (uint32_t y = 0; y < target.height; ++y)
            clear_bytes(target.pixels + static_cast<intptr_t>(y) * target.pitch, row_bytes);
    }
    step_world(world, target, format);
}
