// Checks a picture against the rules of its format and against the stream's way out.
#include "core/picture_rules.h"

#include "core/particle_world.h"
#include "core/world_geometry.h"
#include "core/world_setup.h"

#include <cstddef>
#include <string>

namespace {

bool is_white(const PictureRecord& record) {
    return record.red == 255 && record.green == 255 && record.blue == 255;
}

// A point's index in a top-to-bottom, left-to-right scan: for example, (5, 2) gives 2 *
// world_width + 5.
long scan_position(const PicturePoint& point) {
    return long{point.y} * world_width + point.x;
}

bool on_border(int x, int y) {
    return x == 0 || y == 0 || x == world_width - 1 || y == world_height - 1;
}

bool inside(int x, int y) {
    return x >= 0 && y >= 0 && x < world_width && y < world_height;
}

std::string where(int record, int point, const PicturePoint& p) {
    return "record " + std::to_string(record) + " point " + std::to_string(point) + " at " +
           std::to_string(p.x) + "," + std::to_string(p.y);
}

// Adds a finding unless that rule already has one.
void report(std::vector<PictureFinding>& findings, PictureFault fault, std::string detail) {
    // Only the first detail for each fault is kept, so a picture with thousands of misplaced
    // points still yields one finding per fault; because the list never holds more than one entry
    // per fault, this scan stays short.
    for (const PictureFinding& finding : findings)
        if (finding.fault == fault)
            return;
    findings.push_back({fault, std::move(detail)});
}

void check_header(const Picture& picture, std::vector<PictureFinding>& findings) {
    // All three header checks share one fault, so only the first of them that fails is described.
    if (picture.width != world_width || picture.height != world_height)
        report(findings, PictureFault::header_mismatch,
               "the picture is " + std::to_string(picture.width) + "x" +
                   std::to_string(picture.height) + ", not 640x480");
    long total = 0;
    for (int r = 0; r < picture.record_count; ++r) {
        const PictureRecord& record = picture.records[r];
        // Such a record is still summed by its stated point_count, but the point and order checks
        // skip a record whose points are null.
        if (record.point_count == 0 || record.points == nullptr)
            report(findings, PictureFault::header_mismatch,
                   "record " + std::to_string(r) + " has no points");
        total += record.point_count;
    }
    if (total != picture.point_total)
        report(findings, PictureFault::header_mismatch,
               "the records hold " + std::to_string(total) + " points, the header says " +
                   std::to_string(picture.point_total));
}

void check_points(const Picture& picture, std::vector<PictureFinding>& findings) {
    // owner holds, for each cell, the last record that used it, or -1 while the cell is unused; it
    // is what finds a pixel repeated within a record or across records.
    std::vector<int> owner(world_cell_count, -1);
    for (int r = 0; r < picture.record_count; ++r) {
        const PictureRecord& record = picture.records[r];
        if (record.points == nullptr)
            continue;
        for (int k = 0; k < record.point_count; ++k) {
            const PicturePoint& p = record.points[k];
            // A point outside the field is reported and then dropped, since indexing owner with it
            // would leave the vector; a point on the border is still checked for repeats and
            // order.
            if (!inside(p.x, p.y) || on_border(p.x, p.y)) {
                report(findings, PictureFault::point_on_border, where(r, k, p));
                if (!inside(p.x, p.y))
                    continue;
            }
            int& seen = owner[p.y * world_width + p.x];
            if (seen >= 0)
                report(findings, PictureFault::pixel_twice,
                       where(r, k, p) + ", already in record " + std::to_string(seen));
            // Because the owner is overwritten, a third use of a pixel is reported against the
            // second record, not the first.
            seen = r;
            // Positions must strictly rise, so the same point twice in a row breaks both this rule
            // and the repeat rule.
            if (k > 0 && scan_position(record.points[k - 1]) >= scan_position(p))
                report(findings, PictureFault::points_out_of_order, where(r, k, p));
        }
    }
}

void check_records(const Picture& picture, std::vector<PictureFinding>& findings) {
    for (int r = 0; r < picture.record_count; ++r) {
        const PictureRecord& a = picture.records[r];
        // Black is what an image's uncoloured pixels are, so a black record is reported under the
        // colour rule.
        if (a.red == 0 && a.green == 0 && a.blue == 0)
            report(findings, PictureFault::colours_not_distinct,
                   "record " + std::to_string(r) + " is black");
        // Every pair of records is compared, so two white records are caught here as a shared
        // colour.
        for (int s = r + 1; s < picture.record_count; ++s) {
            const PictureRecord& b = picture.records[s];
            if (a.red == b.red && a.green == b.green && a.blue == b.blue)
                report(findings, PictureFault::colours_not_distinct,
                       "records " + std::to_string(r) + " and " + std::to_string(s) +
                           " share a colour");
        }
        // Records are ordered by their first points only; a record without points is left out of
        // the comparison, together with its neighbour.
        if (r > 0 && a.points != nullptr && a.point_count > 0) {
            const PictureRecord& before = picture.records[r - 1];
            if (before.points != nullptr && before.point_count > 0 &&
                scan_position(before.points[0]) >= scan_position(a.points[0]))
                report(findings, PictureFault::records_out_of_order,
                       "record " + std::to_string(r) + " begins before record " +
                           std::to_string(r - 1));
        }
        // The threshold is seed_pool_size, the same one wall_cells uses to decide whether any
        // walls are made.
        if (is_white(a) && a.point_count >= seed_pool_size)
            report(findings, PictureFault::too_many_walls,
                   "the white record has " + std::to_string(a.point_count) + " points");
    }
}

// The walls set-up makes: the first white record's points, unless it is too large to use.
std::vector<bool> wall_cells(const Picture& picture) {
    std::vector<bool> walls(world_cell_count, false);
    for (int r = 0; r < picture.record_count; ++r) {
        const PictureRecord& record = picture.records[r];
        // Only the first white record counts; any later white record is ignored here.
        if (!is_white(record))
            continue;
        // An oversized first white record gives no walls at all rather than a partial set, since
        // the loop ends before any cell is marked.
        if (record.points == nullptr || record.point_count >= seed_pool_size)
            break;
        for (int k = 0; k < record.point_count; ++k) {
            const PicturePoint& p = record.points[k];
            walls[wrap_y(p.y) * world_width + wrap_x(p.x)] = true;
        }
        break;
    }
    return walls;
}

} // namespace

bool centre_reaches_border(const std::vector<bool>& walls) {
    // Breadth-first search over the eight neighbours from the start pixels; each start is queued
    // once, even if two starts coincide.
    std::vector<bool> seen(world_cell_count, false);
    std::vector<int> queue;
    for (const StartPixel& start : start_pixels) {
        const int cell = start.y * world_width + start.x;
        if (!seen[cell]) {
            seen[cell] = true;
            queue.push_back(cell);
        }
    }
    // The queue is only appended to, with next as its head, so cells are expanded in the order
    // they were found.
    for (size_t next = 0; next < queue.size(); ++next) {
        const int x = queue[next] % world_width;
        const int y = queue[next] / world_width;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                // No bounds check is made; the neighbours stay inside the field as long as the
                // expanded cell is off the border, which every queued cell other than a start
                // pixel is, because a free border cell ends the search before it can be queued.
                const int nx = x + dx, ny = y + dy;
                const int cell = ny * world_width + nx;
                if ((dx == 0 && dy == 0) || seen[cell] || walls[cell])
                    continue;
                // The search succeeds on the first free border cell it finds; walled border cells
                // are passed over.
                if (on_border(nx, ny))
                    return true;
                seen[cell] = true;
                queue.push_back(cell);
            }
        }
    }
    return false;
}

std::vector<PictureFinding> check_picture(const Picture& picture) {
    std::vector<PictureFinding> findings;
    // Findings come out in this order: header, points, records, then the closed centre.
    check_header(picture, findings);
    check_points(picture, findings);
    check_records(picture, findings);
    // Reachability uses the walls that set-up would build, so a white record too large to use
    // cannot close the centre.
    if (!centre_reaches_border(wall_cells(picture)))
        findings.push_back({PictureFault::centre_closed,
                            "no path through the walls leads from the centre to the border"});
    return findings;
}
