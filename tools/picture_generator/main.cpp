// zafimu-picture-generator: draws the plant and writes the embedded picture's source file.
// Usage: zafimu-picture-generator OUTPUT.cpp
#include "tools/picture_generator/picture_records.h"
#include "tools/picture_generator/plant_drawing.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zafimu-picture-generator OUTPUT.cpp\n");
        return 2;
    }
    PlantCanvas canvas;
    // The canvas must be fully drawn before its records are read.
    draw_plant(canvas);
    const std::string source = picture_source(collect_records(canvas),
                                              "tools/picture_generator (zafimu-picture-generator)");
    // Binary mode writes the source's line endings unchanged; closing before the check flushes it,
    // so a failed open, write or flush all end in the error below.
    std::ofstream out(argv[1], std::ios::binary);
    out << source;
    out.close();
    if (!out) {
        std::fprintf(stderr, "zafimu-picture-generator: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
