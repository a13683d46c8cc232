// Frame image creation (MIT-SHM or plain), scaling and presentation.
#include "x11/x11_presenter.h"

#include "core/world_geometry.h"
#include "x11/x11_errors.h"

#include <X11/Xutil.h>
#include <algorithm>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>

// Must run before fit, draw or show: they rely on the display, visual and depth kept here and on
// frame_ made at its end.
bool FramePresenter::create(Display* display, Visual* visual, int depth,
                            const PixelFormatInfo& format, bool allow_shm, std::string& error) {
    display_ = display;
    visual_ = visual;
    depth_ = depth;
    // Shared memory hands the server our bytes as they are, so it is used only when the server
    // reads pixels low byte first, as the pixel encoding writes them.
    shm_offered_ = allow_shm && XShmQueryExtension(display) && ImageByteOrder(display) == LSBFirst;
    // Without shared memory completion_event_ stays -1, so handle_event takes no events.
    if (shm_offered_)
        completion_event_ = XShmGetEventBase(display_) + ShmCompletion;
    if (!create_image(frame_image_, world_width, world_height)) {
        error = "cannot create the frame image";
        return false;
    }
    // frame_ writes straight into frame_image_'s pixel memory, so destroy and abandon reset frame_
    // before they free that image.
    frame_ = std::make_unique<SteppedFrame>(target_of(frame_image_.image), format);
    return true;
}

bool FramePresenter::create_image(XFrameImage& image, int width, int height) const {
    // Each image tries shared memory on its own and falls back to plain memory; the shared flag
    // records which one it got, and put_image and destroy_image follow it.
    image.shared = shm_offered_ && create_shared(image, width, height);
    return image.shared || create_plain(image, width, height);
}

bool FramePresenter::create_shared(XFrameImage& image, int width, int height) const {
    XShmSegmentInfo& shm = image.shm_info;
    image.image =
        XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &shm,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image.image == nullptr)
        return false;
    // The segment holds every row with its padding; a 640-wide image at 32 bits per pixel has 2560
    // bytes per line, so 1,228,800 bytes for 480 rows.
    const size_t size = static_cast<size_t>(image.image->bytes_per_line) * height;
    shm.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shm.shmid < 0) {
        XDestroyImage(image.image);
        image.image = nullptr;
        return false;
    }
    // shmat reports failure as (char*)-1, not null, which is why both checks below compare with
    // that value.
    shm.shmaddr = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    // Marked for removal at once, before the server attaches it too (Linux lets it): the segment
    // then vanishes with the last detach, however and whenever the process ends.
    shmctl(shm.shmid, IPC_RMID, nullptr);
    image.image->data = shm.shmaddr;
    shm.readOnly = False;
    bool attached = false;
    if (shm.shmaddr != reinterpret_cast<char*>(-1)) {
        // The server may refuse the attach with an asynchronous error; the trap syncs, so that
        // error is seen here, and an attach counts only when it raised no error and returned a
        // nonzero status.
        begin_x_error_trap(display_);
        const Status status = XShmAttach(display_, &shm);
        attached = !end_x_error_trap(display_).happened && status != 0;
    }
    if (!attached) {
        if (shm.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(shm.shmaddr);
        // data is cleared before XDestroyImage, so that Xlib does not try to free the segment's
        // memory.
        image.image->data = nullptr;
        XDestroyImage(image.image);
        image.image = nullptr;
        // A zeroed segment record leaves the image ready for create_plain to try again.
        shm = XShmSegmentInfo{};
        return false;
    }
    return true;
}

bool FramePresenter::create_plain(XFrameImage& image, int width, int height) const {
    image.image =
        XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image.image == nullptr)
        return false;
    // The pixels start zeroed and belong to the image, which frees them in destroy_image.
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

void FramePresenter::destroy_image(XFrameImage& image, bool tell_server) const {
    // An empty image is skipped, so destroy, abandon and a second call on the same image do
    // nothing more.
    if (image.image == nullptr)
        return;
    if (image.shared) {
        // Detach and sync first, so the server has let go of the segment before it is unmapped
        // here.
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

void FramePresenter::free_images(bool tell_server) {
    for (const std::unique_ptr<ShownImage>& shown : images_)
        destroy_image(shown->image, tell_server);
    images_.clear();
    // areas_ holds indices into images_, so both are cleared together.
    areas_.clear();
}

void FramePresenter::destroy() {
    free_images(true);
    frame_.reset();
    destroy_image(frame_image_, true);
    // The freed images will not be read again, so ready() turns true at once.
    copies_in_flight_ = 0;
}

void FramePresenter::abandon() {
    free_images(false);
    frame_.reset();
    destroy_image(frame_image_, false);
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

bool FramePresenter::fit(const std::vector<PlacementRect>& areas, int requested_scale,
                         std::string& error) {
    // The old images go first; fit is called only while ready(), so no copy still reads them.
    free_images(true);
    for (const PlacementRect& rect : areas) {
        Area area{rect, lay_out_frame(requested_scale, rect.width, rect.height)};
        // An area whose scale equals a default FrameScale keeps image -1 and is copied straight
        // from the frame image.
        if (!(area.layout.scale == FrameScale{})) {
            // Areas with equal layouts share one image; two monitors of the same size make only
            // one.
            for (size_t i = 0; i < images_.size() && area.image < 0; ++i)
                if (images_[i]->shown.layout() == area.layout)
                    area.image = static_cast<int>(i);
            if (area.image < 0) {
                auto shown = std::make_unique<ShownImage>();
                shown->shown.fit(requested_scale, rect.width, rect.height);
                if (!create_image(shown->image, shown->shown.image_width(),
                                  shown->shown.image_height())) {
                    error = "cannot create an image for the scaled frame (out of memory)";
                    return false;
                }
                // The index is taken before push_back, so it is the new image's position.
                area.image = static_cast<int>(images_.size());
                images_.push_back(std::move(shown));
            }
        }
        areas_.push_back(area);
    }
    return true;
}

// Layouts are relative to their area: an area at x 1920 whose frame shows at x 320 gives 2240 in
// the window.
std::vector<PlacementRect> FramePresenter::shown_rects() const {
    std::vector<PlacementRect> rects;
    for (const Area& area : areas_) {
        PlacementRect shown = area.layout.shown;
        shown.x += area.rect.x;
        shown.y += area.rect.y;
        rects.push_back(shown);
    }
    return rects;
}

void FramePresenter::show(Window window, GC gc) {
    // Every scaled image is brought up to date before any copy, because several areas may show the
    // same image.
    for (const std::unique_ptr<ShownImage>& shown : images_)
        shown->shown.update(*frame_, target_of(shown->image.image));
    for (const Area& area : areas_) {
        PlacementRect to = area.layout.shown;
        to.x += area.rect.x;
        to.y += area.rect.y;
        if (area.image < 0)
            put_image(window, gc, frame_image_, area.layout.source_x, area.layout.source_y, to);
        else
            put_image(window, gc, images_[static_cast<size_t>(area.image)]->image, 0, 0, to);
    }
}

void FramePresenter::put_image(Window window, GC gc, const XFrameImage& image, int source_x,
                               int source_y, const PlacementRect& to) {
    // Empty rectangles and missing images are neither copied nor counted.
    if (to.width <= 0 || to.height <= 0 || image.image == nullptr)
        return;
    const unsigned width = static_cast<unsigned>(to.width);
    const unsigned height = static_cast<unsigned>(to.height);
    if (image.shared) {
        // The final True asks for a completion event; each copy raises copies_in_flight_, and
        // ready() stays false until handle_event has seen them all.
        XShmPutImage(display_, window, gc, image.image, source_x, source_y, to.x, to.y, width,
                     height, True);
        ++copies_in_flight_;
    } else {
        // A plain copy sends no event, so it is not counted.
        XPutImage(display_, window, gc, image.image, source_x, source_y, to.x, to.y, width, height);
    }
}

bool FramePresenter::handle_event(const XEvent& event) {
    if (completion_event_ < 0 || event.type != completion_event_)
        return false;
    // The guard keeps the count from going below 0 when a completion arrives after destroy or
    // abandon set it to 0.
    if (copies_in_flight_ > 0)
        --copies_in_flight_;
    return true;
}
