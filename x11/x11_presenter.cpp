// Frame image creation (MIT-SHM or plain) and presentation.
#include "x11/x11_presenter.h"

#include "core/world_geometry.h"
#include "x11/x11_errors.h"

#include <X11/Xutil.h>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>

bool FramePresenter::create(Display* display, Visual* visual, int depth, bool allow_shm,
                            std::string& error) {
    display_ = display;
    // Shared memory hands the server our bytes as they are, so it is used only when the server
    // reads pixels low byte first, as the pixel encoding writes them.
    if (allow_shm && XShmQueryExtension(display) && ImageByteOrder(display) == LSBFirst &&
        create_shared(visual, depth))
        return true;
    if (create_plain(visual, depth))
        return true;
    error = "cannot create the frame image";
    return false;
}

bool FramePresenter::create_shared(Visual* visual, int depth) {
    image_ = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                             &shm_info_, world_width, world_height);
    if (image_ == nullptr)
        return false;
    const size_t size = static_cast<size_t>(image_->bytes_per_line) * world_height;
    shm_info_.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shm_info_.shmid < 0) {
        XDestroyImage(image_);
        image_ = nullptr;
        return false;
    }
    shm_info_.shmaddr = static_cast<char*>(shmat(shm_info_.shmid, nullptr, 0));
    image_->data = shm_info_.shmaddr;
    shm_info_.readOnly = False;
    bool attached = false;
    if (shm_info_.shmaddr != reinterpret_cast<char*>(-1)) {
        begin_x_error_trap(display_);
        const Status status = XShmAttach(display_, &shm_info_);
        attached = !end_x_error_trap(display_).happened && status != 0;
    }
    // Marked for removal at once: the segment then vanishes with the last detach, even if the
    // process dies.
    shmctl(shm_info_.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (shm_info_.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(shm_info_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
        shm_info_ = XShmSegmentInfo{};
        return false;
    }
    uses_shm_ = true;
    completion_event_ = XShmGetEventBase(display_) + ShmCompletion;
    return true;
}

bool FramePresenter::create_plain(Visual* visual, int depth) {
    image_ = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                          world_width, world_height, 32, 0);
    if (image_ == nullptr)
        return false;
    image_->data = static_cast<char*>(
        std::calloc(static_cast<size_t>(image_->bytes_per_line) * world_height, 1));
    if (image_->data == nullptr) {
        XDestroyImage(image_);
        image_ = nullptr;
        return false;
    }
    // Xlib converts to the server's byte order on the way.
    image_->byte_order = LSBFirst;
    return true;
}

void FramePresenter::destroy() {
    if (image_ == nullptr)
        return;
    if (uses_shm_) {
        XShmDetach(display_, &shm_info_);
        XSync(display_, False);
        shmdt(shm_info_.shmaddr);
        image_->data = nullptr; // not ours to free()
        shm_info_ = XShmSegmentInfo{};
    }
    XDestroyImage(image_); // frees the plain image's calloc'd pixels
    image_ = nullptr;
    uses_shm_ = false;
    copies_in_flight_ = 0;
}

FrameTarget FramePresenter::target() const {
    FrameTarget target;
    target.pixels = reinterpret_cast<uint8_t*>(image_->data);
    target.pitch = image_->bytes_per_line;
    target.width = world_width;
    target.height = world_height;
    return target;
}

void FramePresenter::present(Window window, GC gc, const FramePlacement& placement) {
    const PlacementRect& shown = placement.shown;
    if (shown.width <= 0 || shown.height <= 0)
        return;
    const unsigned width = static_cast<unsigned>(shown.width);
    const unsigned height = static_cast<unsigned>(shown.height);
    if (uses_shm_) {
        XShmPutImage(display_, window, gc, image_, placement.source_x, placement.source_y, shown.x,
                     shown.y, width, height, True);
        ++copies_in_flight_;
    } else {
        XPutImage(display_, window, gc, image_, placement.source_x, placement.source_y, shown.x,
                  shown.y, width, height);
    }
}

bool FramePresenter::handle_event(const XEvent& event) {
    if (!uses_shm_ || event.type != completion_event_)
        return false;
    if (copies_in_flight_ > 0)
        --copies_in_flight_;
    return true;
}
