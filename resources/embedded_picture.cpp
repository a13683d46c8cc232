// The drawing compiled into the program. Empty until the plant's point data is generated.
#include "world/picture.h"

const Picture& embedded_picture() {
    static const Picture picture{640, 480, 0, 0, nullptr};
    return picture;
}
