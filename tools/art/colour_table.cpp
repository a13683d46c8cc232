// Colour tables for the 8-bit and 4-bit artwork.
#include "tools/art/colour_table.h"

#include <algorithm>
#include <map>

namespace {

// One distinct colour of the image and the number of pixels that have it.
struct Weighted {
    RgbColour colour;
    long count;
};

// Channel 0 is red, 1 green, any other value blue.
uint8_t channel(const RgbColour& c, int which) {
    return which == 0 ? c.red : which == 1 ? c.green : c.blue;
}

// A set of distinct colours that becomes one table entry; splitting a box divides its colours
// between two boxes.
struct Box {
    std::vector<Weighted> colours;

    long population() const {
        long total = 0;
        for (const Weighted& w : colours)
            total += w.count;
        return total;
    }
    // The channel with the widest range, and that range.
    int widest_channel(int& range) const {
        // range starts at -1 so the first channel always counts; the strict comparison keeps the
        // lower channel on a tie, e.g. red over blue when both span 100.
        int best = 0;
        range = -1;
        for (int c = 0; c < 3; ++c) {
            int low = 255, high = 0;
            for (const Weighted& w : colours) {
                low = std::min<int>(low, channel(w.colour, c));
                high = std::max<int>(high, channel(w.colour, c));
            }
            if (high - low > range) {
                range = high - low;
                best = c;
            }
        }
        return best;
    }
    // Each channel is the count-weighted mean rounded to nearest: 10 with count 3 and 20 with
    // count 1 give 12.5, stored as 13. The population must be nonzero; every box made below holds
    // at least one colour.
    RgbColour mean() const {
        double sum[3] = {0, 0, 0};
        const double total = static_cast<double>(population());
        for (const Weighted& w : colours)
            for (int c = 0; c < 3; ++c)
                sum[c] += channel(w.colour, c) * static_cast<double>(w.count);
        auto level = [&](int c) { return static_cast<uint8_t>(sum[c] / total + 0.5); };
        return {level(0), level(1), level(2)};
    }
};

} // namespace

std::vector<RgbColour> fit_colour_table(const RgbPixels& image, int size) {
    // Black pixels are left out because table entry 0 is reserved for black. The packed 24-bit key
    // in an ordered map gives the colours a fixed order, so the same image always yields the same
    // table.
    std::map<uint32_t, long> histogram;
    for (const RgbColour& c : image.pixels)
        if (c.red != 0 || c.green != 0 || c.blue != 0)
            ++histogram[(uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue];

    std::vector<Box> boxes(1);
    for (const auto& [key, count] : histogram)
        boxes[0].colours.push_back({{static_cast<uint8_t>(key >> 16),
                                     static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)},
                                    count});
    // An image of nothing but black leaves no box, and the table is all black.
    if (boxes[0].colours.empty())
        boxes.clear();

    // Split the box whose widest channel, weighted by its population, is largest.
    while (static_cast<int>(boxes.size()) < size - 1) {
        int chosen = -1;
        double best = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            int range = 0;
            boxes[i].widest_channel(range);
            const double score =
                static_cast<double>(range) * static_cast<double>(boxes[i].population());
            // Only a box of two or more colours can be split; on equal scores the earlier box
            // wins, and when no box can be split the loop stops early and the remaining entries
            // stay black.
            if (boxes[i].colours.size() > 1 && score > best) {
                best = score;
                chosen = static_cast<int>(i);
            }
        }
        if (chosen < 0)
            break;
        Box& box = boxes[chosen];
        int range = 0;
        const int c = box.widest_channel(range);
        // Ties on the widest channel are broken by the whole packed colour, so the order is the
        // same on every run.
        std::sort(box.colours.begin(), box.colours.end(),
                  [c](const Weighted& a, const Weighted& b) {
                      if (channel(a.colour, c) != channel(b.colour, c))
                          return channel(a.colour, c) < channel(b.colour, c);
                      const uint32_t ka =
                          (uint32_t{a.colour.red} << 16) | (a.colour.green << 8) | a.colour.blue;
                      const uint32_t kb =
                          (uint32_t{b.colour.red} << 16) | (b.colour.green << 8) | b.colour.blue;
                      return ka < kb;
                  });
        // The cut falls after the first colour at which the running count reaches half the
        // population, and lies between 1 and size - 1, so neither half is empty. Counts 5, 1, 1, 1
        // give half 4; the first colour alone reaches it, so three colours go to the new box.
        const long half = box.population() / 2;
        long running = 0;
        size_t cut = 1;
        for (size_t i = 0; i + 1 < box.colours.size(); ++i) {
            running += box.colours[i].count;
            cut = i + 1;
            if (running >= half)
                break;
        }
        Box upper;
        upper.colours.assign(box.colours.begin() + static_cast<long>(cut), box.colours.end());
        box.colours.resize(cut);
        boxes.push_back(std::move(upper));
    }

    // Box i becomes entry i + 1; entries past the last box stay black.
    std::vector<RgbColour> table(static_cast<size_t>(size), RgbColour{0, 0, 0});
    for (size_t i = 0; i < boxes.size(); ++i)
        table[i + 1] = boxes[i].mean();
    return table;
}

std::vector<RgbColour> standard_16_colours() {
    return {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
            {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
            {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
            {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
}

int nearest_entry(const std::vector<RgbColour>& table, RgbColour colour) {
    int best = 0;
    // -1 marks that no entry has been measured yet; an empty table returns 0. The largest
    // distance, 3 × 255² = 195075, fits in a long.
    long best_distance = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        const long dr = long{table[i].red} - colour.red;
        const long dg = long{table[i].green} - colour.green;
        const long db = long{table[i].blue} - colour.blue;
        const long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) {
            best_distance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

IndexedPixels map_to_table(const RgbPixels& image, const std::vector<RgbColour>& table) {
    IndexedPixels out;
    out.width = image.width;
    out.height = image.height;
    // The palette is a copy of the table, so the indices can be read without it.
    out.palette = table;
    out.indices.reserve(image.pixels.size());
    for (const RgbColour& c : image.pixels)
        out.indices.push_back(static_cast<uint8_t>(nearest_entry(table, c)));
    return out;
}
