// Follows a running saver's animation for scripts/soak.sh: for each raw capture of the 640x480
// frame area named on standard input, steps its own world on from the last frame it found until
// a frame has the same pixel values, and prints that frame's number; "lost" when none of the next
// LIMIT frames matches (the world then stays where it was). Usage: frame_follower BPP RED_MASK
// GREEN_MASK BLUE_MASK [LIMIT]   (masks in hex)
#include "core/frame.h"
#include "core/picture.h"
#include "core/world_setup.h"
#include "render/frame_image.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// A screen grab may hold anything in the bits that no channel uses (the fourth byte of a 32-bit
// pixel on a 24-bit display); the frame holds zeros there.
void ignore_unused_bits(std::vector<uint8_t>& pixels, const PixelFormatInfo& format) {
    if (format.bytes_per_pixel == 1)
        return;
    const uint32_t used = format.red_mask | format.green_mask | format.blue_mask;
    for (size_t at = 0; at + format.bytes_per_pixel <= pixels.size();
         at += format.bytes_per_pixel) {
        for (uint32_t byte = 0; byte < format.bytes_per_pixel; ++byte)
            pixels[at + byte] &= static_cast<uint8_t>(used >> (8 * byte));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: frame_follower BPP RED GREEN BLUE [LIMIT]\n");
        return 2;
    }
    auto hex = [](const char* text) {
        return static_cast<uint32_t>(std::strtoul(text, nullptr, 16));
    };
    const uint32_t bits = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const long limit = argc == 6 ? std::strtol(argv[5], nullptr, 10) : 20000;
    MemoryFrame frame(bits, hex(argv[2]), hex(argv[3]), hex(argv[4]));
    // The world searches ahead; a copy of it and of the particle records behind it (its table
    // points into the pools) keeps the last frame that was found.
    ParticleWorld& world = the_world();
    ParticlePools& pools = the_pools();
    setup_world(world, pools, embedded_picture());
    auto found_world = std::make_unique<ParticleWorld>(world);
    auto found_pools = std::make_unique<ParticlePools>(pools);
    long found_number = 0;

    std::string path;
    while (std::getline(std::cin, path)) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> wanted((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
        ignore_unused_bits(wanted, frame.format);
        world = *found_world;
        pools = *found_pools;
        long number = found_number;
        bool matched = false;
        if (wanted.size() == frame.bytes.size()) {
            for (long step = 0; step < limit && !matched; ++step) {
                render_frame_into(world, frame.target, frame.format);
                ++number;
                matched = frame.bytes == wanted;
            }
        }
        if (matched) {
            *found_world = world;
            *found_pools = pools;
            found_number = number;
            std::printf("%ld\n", number);
        } else {
            std::printf("lost\n");
        }
        std::fflush(stdout);
    }
    return 0;
}
