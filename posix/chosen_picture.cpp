// The chosen picture's warnings, said once in the shared error-line form.
#include "posix/chosen_picture.h"

#include "posix/error_line.h"

PictureFile read_chosen_picture(const char* program, const std::string& path) {
    PictureFile file = read_picture_file(path);
    for (const std::string& warning : file.warnings)
        print_error_line(program, warning);
    return file;
}
