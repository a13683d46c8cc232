// Writing a generated asset to a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the bytes to `path`; on failure prints a line naming `program` and returns false.
bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes, const char* program);
