#include "photos/face_detector.h"

// dlib is included here only: its headers take long to compile.
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms/interpolation.h>

namespace kvm::photos {

std::vector<QRect> detectFaces(const QImage& picture, bool upsample) {
    if (picture.isNull()) return {};
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    dlib::array2d<unsigned char> image(gray.height(), gray.width());
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* line = gray.constScanLine(y);
        std::copy(line, line + gray.width(), &image[y][0]);
    }
    // Making the detector unpacks its model, which costs more than a search
    // of a small picture; the search itself changes the detector's scratch
    // memory, so threads do not share one.
    thread_local dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    double scale = 1;
    if (upsample) {
        dlib::pyramid_up(image);
        scale = 0.5;
    }
    std::vector<QRect> faces;
    for (const dlib::rectangle& r : detector(image)) {
        faces.push_back(QRect(int(r.left() * scale), int(r.top() * scale), int(r.width() * scale),
                              int(r.height() * scale)));
    }
    return faces;
}

}  // namespace kvm::photos
