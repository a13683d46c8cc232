// The frame that --find-frame looks for, read from a file, a pipe or standard input without
// ever holding more than one frame and a byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads exactly `frame_size` bytes from `path` ("-" is standard input) into `bytes`. A regular
// file of another size is refused before anything is read; a pipe or a device is read up to
// one byte past a frame. False with `error` set to one line: "cannot read 'PATH': reason", or
// the size the input has against the size a frame has.
bool read_frame_file(const std::string& path, size_t frame_size, std::vector<uint8_t>& bytes,
                     std::string& error);
