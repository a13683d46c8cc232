// Turning a 4000x3000 photo-like JPEG (the landscape sample, quality 90) into a picture,
// natively: decoding it into the field alone (libjpeg and the fitter: the baseline every
// picture pays), the whole of it as the programs read a file (decoding, fitting, conversion),
// and converting the fitted image alone. Run with --benchmark_repetitions and
// --benchmark_enable_random_interleaving so that they alternate on a busy machine.
#include "core/picture_conversion.h"
#include "posix/image_reading.h"
#include "posix/picture_file.h"
#include "tests/posix/image_files.h"
#include "tools/sample_images/sample_images.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int photo_width = 4000;
constexpr int photo_height = 3000;

// The JPEG, written once into a folder of the benchmark's own that goes when the program ends.
class PhotoFile {
  public:
    PhotoFile() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/zafimu-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("picture_bench: mkdtemp");
            std::exit(1);
        }
        folder_ = pattern;
        path_ = folder_ + "/landscape-4000x3000.jpg";
        JpegOptions options;
        options.quality = 90;
        write_jpeg_rows(path_, photo_width, photo_height, options, [](int y, uint8_t* rgba) {
            landscape_row(photo_width, photo_height, y, rgba);
        });
    }
    ~PhotoFile() { std::filesystem::remove_all(folder_); }
    const std::string& path() const { return path_; }

  private:
    std::string folder_;
    std::string path_;
};

const std::string& photo_path() {
    static const PhotoFile file;
    return file.path();
}

FittedImage decode_photo() {
    std::FILE* stream = std::fopen(photo_path().c_str(), "rb");
    ImageReading reading = read_jpeg_image(stream);
    std::fclose(stream);
    if (!reading.error.empty()) {
        std::fprintf(stderr, "picture_bench: %s\n", reading.error.c_str());
        std::exit(1);
    }
    return reading.image;
}

void decode_into_field(benchmark::State& state) {
    photo_path();
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_photo());
}

void read_picture(benchmark::State& state) {
    photo_path();
    for (auto _ : state) {
        PictureFile file = read_picture_file(photo_path());
        benchmark::DoNotOptimize(file.picture.view().point_total);
    }
}

void convert_fitted(benchmark::State& state) {
    const FittedImage image = decode_photo();
    for (auto _ : state) {
        OwnedPicture picture = convert_image(image);
        benchmark::DoNotOptimize(picture.view().point_total);
    }
}

} // namespace

BENCHMARK(decode_into_field)->Unit(benchmark::kMillisecond);
BENCHMARK(read_picture)->Unit(benchmark::kMillisecond);
BENCHMARK(convert_fitted)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
