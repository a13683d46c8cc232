// The picture a person names on a Unix program's command line: read before anything is shown,
// with what it breaks said on standard error; what a file that gives no picture means is each
// program's own answer.
#pragma once

#include "posix/picture_file.h"

#include <string>

// Reads `path` as read_picture_file does and writes each warning as an error line of `program`
// ("zafimu: photo.png: ..."); set-up then absorbs what they name. The error, if any, is left to
// the caller.
PictureFile read_chosen_picture(const char* program, const std::string& path);
