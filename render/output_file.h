// Writes a file completely or not at all: the bytes go to a temporary file beside the target,
// which replaces the target only once everything was written and flushed.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Calls `write` with an open stream; returns false (with `error` set) when the file could not be
// created, `write` returned false, or flushing failed. Nothing is left behind on failure.
bool write_file_atomically(const std::string& path, const std::function<bool(std::FILE*)>& write,
                           std::string& error);
