// Palette matching, majority smoothing and the folding of small areas.
//
// Sections: matching | majority vote | areas | folding small areas
#include "core/picture_areas.h"

#include "core/palette_matching.h"
#include "core/world_geometry.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>

namespace {

constexpr int label_count = black_label + 1;

size_t at(int x, int y) {
    return static_cast<size_t>(y) * world_width + x;
}

// ---- matching ----------------------------------------------------------------------------------

// Neighbouring pixels often share a colour (flat areas, enlarged images), so the last match is
// kept for the next pixel.
std::vector<uint8_t> match_colours(const FittedImage& image) {
    std::vector<uint8_t> labels(world_cell_count, outside_label);
    RgbColour last = image.pixels[at(image.left, image.top)];
    auto last_label = static_cast<uint8_t>(nearest_palette_label(last));
    for (int y = image.top; y < image.top + image.height; ++y) {
        for (int x = image.left; x < image.left + image.width; ++x) {
            const RgbColour colour = image.pixels[at(x, y)];
            if (colour.red != last.red || colour.green != last.green || colour.blue != last.blue) {
                last = colour;
                last_label = static_cast<uint8_t>(nearest_palette_label(colour));
            }
            labels[at(x, y)] = last_label;
        }
    }
    return labels;
}

// ---- majority vote -----------------------------------------------------------------------------

// Each labelled pixel takes the label most frequent among the labelled pixels of its 5x5
// neighbourhood; it keeps its own on a tie with it, and otherwise ties go to the lower label.
std::vector<uint8_t> majority_vote(const std::vector<uint8_t>& labels, const FittedImage& image) {
    constexpr int reach = 2;
    std::vector<uint8_t> voted(labels);
    std::array<int, label_count> votes{};
    const int right = image.left + image.width, bottom = image.top + image.height;
    for (int y = image.top; y < bottom; ++y) {
        for (int x = image.left; x < right; ++x) {
            const int own = labels[at(x, y)];
            // The labels that voted, at most 25, so that only they are looked at and reset.
            uint8_t voters[(2 * reach + 1) * (2 * reach + 1)];
            int voter_count = 0;
            for (int v = std::max(image.top, y - reach); v <= std::min(bottom - 1, y + reach); ++v)
                for (int u = std::max(image.left, x - reach); u <= std::min(right - 1, x + reach);
                     ++u)
                    if (votes[labels[at(u, v)]]++ == 0)
                        voters[voter_count++] = labels[at(u, v)];
            int best = own;
            for (int i = 0; i < voter_count; ++i) {
                const int label = voters[i];
                if (votes[label] > votes[best] ||
                    (votes[label] == votes[best] && best != own && label < best))
                    best = label;
            }
            for (int i = 0; i < voter_count; ++i)
                votes[voters[i]] = 0;
            voted[at(x, y)] = static_cast<uint8_t>(best);
        }
    }
    return voted;
}

// ---- areas -------------------------------------------------------------------------------------

void fill_area(AreaMap& map, int start, int32_t area, std::vector<int>& stack) {
    const uint8_t label = map.labels[start];
    int32_t size = 0;
    stack.assign(1, start);
    map.area_of[start] = area;
    while (!stack.empty()) {
        const int cell = stack.back();
        stack.pop_back();
        ++size;
        const int x = cell % world_width, y = cell / world_width;
        const int neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : neighbours) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= world_width || n[1] >= world_height)
                continue;
            const int next = n[1] * world_width + n[0];
            if (map.area_of[next] < 0 && map.labels[next] == label) {
                map.area_of[next] = area;
                stack.push_back(next);
            }
        }
    }
    map.area_size.push_back(size);
    map.area_label.push_back(label);
}

// The areas of a label grid, counted afresh (after the labels changed).
void count_areas(AreaMap& map) {
    map.area_of.assign(world_cell_count, -1);
    map.area_size.clear();
    map.area_label.clear();
    std::vector<int> stack;
    for (int cell = 0; cell < world_cell_count; ++cell) {
        if (map.area_of[cell] < 0 && map.labels[cell] != outside_label)
            fill_area(map, cell, static_cast<int32_t>(map.area_size.size()), stack);
    }
}

// ---- folding small areas -----------------------------------------------------------------------

// The area that `area` shares the longest edge with, or -1 when it has no neighbour.
int32_t longest_neighbour(const AreaMap& map, const std::vector<int>& cells) {
    std::vector<std::pair<int32_t, int>> edges; // neighbour area, shared edge length
    for (int cell : cells) {
        const int x = cell % world_width, y = cell / world_width;
        const int neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : neighbours) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= world_width || n[1] >= world_height)
                continue;
            const int32_t other = map.area_of[n[1] * world_width + n[0]];
            if (other < 0 || other == map.area_of[cell])
                continue;
            auto found = std::find_if(edges.begin(), edges.end(),
                                      [&](const auto& edge) { return edge.first == other; });
            if (found == edges.end())
                edges.push_back({other, 1});
            else
                ++found->second;
        }
    }
    int32_t best = -1;
    int best_length = 0;
    for (const auto& [other, length] : edges) {
        if (length > best_length || (length == best_length && other < best)) {
            best = other;
            best_length = length;
        }
    }
    return best;
}

// Folds each small area, smallest first, into its longest neighbour; areas that grow by folding
// count with their new size.
bool fold_small_areas(AreaMap& map, int smallest_area) {
    const int32_t area_count = static_cast<int32_t>(map.area_size.size());
    std::vector<std::vector<int>> cells(area_count);
    for (int cell = 0; cell < world_cell_count; ++cell)
        if (map.area_of[cell] >= 0 && map.area_size[map.area_of[cell]] < smallest_area)
            cells[map.area_of[cell]].push_back(cell);
    std::vector<int32_t> order(area_count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return map.area_size[a] < map.area_size[b]; });
    bool folded = false;
    for (int32_t area : order) {
        if (map.area_size[area] >= smallest_area || cells[area].empty())
            continue; // grown by folding, or already folded into another
        const int32_t into = longest_neighbour(map, cells[area]);
        if (into < 0)
            continue;
        for (int cell : cells[area]) {
            map.area_of[cell] = into;
            map.labels[cell] = map.area_label[into];
        }
        map.area_size[into] += map.area_size[area];
        if (map.area_size[into] < smallest_area)
            cells[into].insert(cells[into].end(), cells[area].begin(), cells[area].end());
        cells[area].clear();
        folded = true;
    }
    return folded;
}

} // namespace

AreaMap find_areas(const FittedImage& image, int smallest_area) {
    AreaMap map;
    map.labels = match_colours(image);
    for (int pass = 0; pass < 2; ++pass)
        map.labels = majority_vote(map.labels, image);
    count_areas(map);
    // Folding joins areas of one label into larger ones; a few rounds settle it.
    for (int round = 0; round < 4 && fold_small_areas(map, smallest_area); ++round)
        count_areas(map);
    return map;
}
