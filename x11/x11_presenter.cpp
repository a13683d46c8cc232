// Frame image creation (MIT-SHM or plain), scaling and presentation.
#include "x11/x11_presenter.h"

#include "core/world_geometry.h"
#include "x11/x11_errors.h"

#include <X11/Xutil.h>
#include <algorithm>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>

bool FramePresenter::create(Display* display, Visual* visual, int depth, bool allow_shm,
                            std::string& error) {
    display_ = display;
    visual_ = visual;
    depth_ = depth;
    // Shared memory hands the server our bytes as they are, so it is used only when the server
    // reads pixels low byte first, as the pixel encoding writes them.
    shm_offered_ = allow_shm && XShmQueryExtension(display) && ImageByteOrder(display) == LSBFirst;
    if (shm_offered_)
        completion_event_ = XShmGetEventBase(display_) + ShmCompletion;
    if (create_image(frame_, world_width, world_height))
        return true;
    error = "cannot create the frame image";
    return false;
}

bool FramePresenter::create_image(ScaledImage& image, int width, int height) const {
    image.shared = shm_offered_ && create_shared(image, width, height);
    return image.shared || create_plain(image, width, height);
}

bool FramePresenter::create_shared(ScaledImage& image, int width, int height) const {
    XShmSegmentInfo& shm = image.shm_info;
    image.image =
        XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &shm,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image.image == nullptr)
        return false;
    const size_t size = static_cast<size_t>(image.image->bytes_per_line) * height;
    shm.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shm.shmid < 0) {
        XDestroyImage(image.image);
        image.image = nullptr;
        return false;
    }
    shm.shmaddr = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    // Marked for removal at once, before the server attaches it too (Linux lets it): the segment
    // then vanishes with the last detach, however and whenever the process ends.
    shmctl(shm.shmid, IPC_RMID, nullptr);
    image.image->data = shm.shmaddr;
    shm.readOnly = False;
    bool attached = false;
    if (shm.shmaddr != reinterpret_cast<char*>(-1)) {
        begin_x_error_trap(display_);
        const Status status = XShmAttach(display_, &shm);
        attached = !end_x_error_trap(display_).happened && status != 0;
    }
    if (!attached) {
        if (shm.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(shm.shmaddr);
        image.image->data = nullptr;
        XDestroyImage(image.image);
        image.image = nullptr;
        shm = XShmSegmentInfo{};
        return false;
    }
    return true;
}

bool FramePresenter::create_plain(ScaledImage& image, int width, int height) const {
    image.image =
        XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image.image == nullptr)
        return false;
    image.image->data = static_cast<char*>(
        std::calloc(static_cast<size_t>(image.image->bytes_per_line) * height, 1));
    if (image.image->data == nullptr) {
        XDestroyImage(image.image);
        image.image = nullptr;
        return false;
    }
    // Xlib converts to the server's byte order on the way.
    image.image->byte_order = LSBFirst;
    return true;
}

void FramePresenter::destroy_image(ScaledImage& image, bool tell_server) const {
    if (image.image == nullptr)
        return;
    if (image.shared) {
        if (tell_server) {
            XShmDetach(display_, &image.shm_info);
            XSync(display_, False);
        }
        shmdt(image.shm_info.shmaddr);
        image.image->data = nullptr; // not ours to free()
        image.shm_info = XShmSegmentInfo{};
        image.shared = false;
    }
    XDestroyImage(image.image); // frees a plain image's calloc'd pixels; no request
    image.image = nullptr;
}

void FramePresenter::destroy() {
    for (const std::unique_ptr<ScaledImage>& image : scaled_)
        destroy_image(*image, true);
    scaled_.clear();
    destroy_image(frame_, true);
    copies_in_flight_ = 0;
}

void FramePresenter::abandon() {
    for (const std::unique_ptr<ScaledImage>& image : scaled_)
        destroy_image(*image, false);
    scaled_.clear();
    destroy_image(frame_, false);
    copies_in_flight_ = 0;
}

FrameTarget FramePresenter::target_of(const XImage* image) {
    FrameTarget target;
    target.pixels = reinterpret_cast<uint8_t*>(image->data);
    target.pitch = image->bytes_per_line;
    target.width = static_cast<uint32_t>(image->width);
    target.height = static_cast<uint32_t>(image->height);
    return target;
}

FrameTarget FramePresenter::target() const {
    return target_of(frame_.image);
}

bool FramePresenter::prepare_scales(const std::vector<FrameScale>& scales, std::string& error) {
    const auto wanted = [&](const FrameScale& scale) {
        return std::find(scales.begin(), scales.end(), scale) != scales.end();
    };
    for (const std::unique_ptr<ScaledImage>& image : scaled_)
        if (!wanted(image->scale))
            destroy_image(*image, true);
    scaled_.erase(std::remove_if(scaled_.begin(), scaled_.end(),
                                 [](const std::unique_ptr<ScaledImage>& image) {
                                     return image->image == nullptr;
                                 }),
                  scaled_.end());
    for (const FrameScale& scale : scales) {
        if (scale == FrameScale{} || find_scaled(scale) != nullptr)
            continue;
        auto image = std::make_unique<ScaledImage>();
        image->scale = scale;
        if (!create_image(*image, scaled_length(world_width, scale),
                          scaled_length(world_height, scale))) {
            error = "cannot create an image for the scaled frame (out of memory)";
            return false;
        }
        scaled_.push_back(std::move(image));
    }
    return true;
}

const FramePresenter::ScaledImage* FramePresenter::find_scaled(const FrameScale& scale) const {
    for (const std::unique_ptr<ScaledImage>& image : scaled_)
        if (image->scale == scale)
            return image.get();
    return nullptr;
}

void FramePresenter::scale_frame(const PixelFormatInfo& format) {
    const FrameTarget frame = target();
    const size_t frame_bytes = static_cast<size_t>(frame.pitch) * frame.height;
    previous_frame_.resize(frame_bytes);
    const FrameTarget previous = {previous_frame_.data(), frame.pitch, frame.width, frame.height};
    for (const std::unique_ptr<ScaledImage>& image : scaled_) {
        const FrameTarget scaled = target_of(image->image);
        if (image->scale.divisor > 1) {
            reduce_frame(frame, format, image->scale.divisor, scaled);
        } else if (image->matches_previous) {
            enlarge_changes(frame, previous, format.bytes_per_pixel, image->scale.multiple, scaled);
        } else {
            enlarge_frame(frame, format.bytes_per_pixel, image->scale.multiple, scaled);
            image->matches_previous = true;
        }
    }
    std::copy(frame.pixels, frame.pixels + frame_bytes, previous_frame_.begin());
}

void FramePresenter::present(Window window, GC gc, const FramePlacement& placement,
                             const FrameScale& scale) {
    const PlacementRect& shown = placement.shown;
    if (shown.width <= 0 || shown.height <= 0)
        return;
    const ScaledImage* image = scale == FrameScale{} ? &frame_ : find_scaled(scale);
    if (image == nullptr || image->image == nullptr)
        return;
    const unsigned width = static_cast<unsigned>(shown.width);
    const unsigned height = static_cast<unsigned>(shown.height);
    if (image->shared) {
        XShmPutImage(display_, window, gc, image->image, placement.source_x, placement.source_y,
                     shown.x, shown.y, width, height, True);
        ++copies_in_flight_;
    } else {
        XPutImage(display_, window, gc, image->image, placement.source_x, placement.source_y,
                  shown.x, shown.y, width, height);
    }
}

bool FramePresenter::handle_event(const XEvent& event) {
    if (completion_event_ < 0 || event.type != completion_event_)
        return false;
    if (copies_in_flight_ > 0)
        --copies_in_flight_;
    return true;
}
