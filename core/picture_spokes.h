// Channels that carry the stream into the wedges its drift leaves empty.
#pragma once

#include <vector>

// Wall cells (indexed y * 640 + x) of eight channels, one along each line where the drift of
// the flow map turns (28 and 62 degrees off the axes), from near the centre to the edge, about 20
// cells wide. On either side of such a line particles drift away from it, so the stream alone
// leaves wedges along those lines empty; a channel catches particles near the centre and carries
// them outward along the line, and once dashed it lets them out into the wedges on its way.
std::vector<bool> spoke_walls();
