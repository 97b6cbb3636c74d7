#include "photos/face_detector.h"

// dlib is included here only: its headers take long to compile.
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms/interpolation.h>

namespace kvm::photos {

namespace {

// dlib's frontal face detector (its five HOG filters, for faces looking
// ahead, to either side and tilted) scanning scales 3/4 apart instead of
// 5/6: on the photos of people and the nature photographs we tried it
// finds the same faces in two thirds of the time.
using Scanner = dlib::scan_fhog_pyramid<dlib::pyramid_down<4>>;
using Detector = dlib::object_detector<Scanner>;

Detector makeDetector() {
    const dlib::frontal_face_detector frontal = dlib::get_frontal_face_detector();
    const auto& given = frontal.get_scanner();
    Scanner scanner;
    scanner.set_detection_window_size(given.get_detection_window_width(), given.get_detection_window_height());
    scanner.set_padding(given.get_padding());
    scanner.set_cell_size(given.get_cell_size());
    scanner.set_nuclear_norm_regularization_strength(given.get_nuclear_norm_regularization_strength());
    std::vector<Detector> filters;
    for (unsigned long i = 0; i < frontal.num_detectors(); ++i)
        filters.emplace_back(scanner, frontal.get_overlap_tester(), frontal.get_w(i));
    return Detector(filters);
}

}  // namespace

std::vector<QRect> detectFaces(const QImage& picture, bool upsample) {
    if (picture.isNull()) return {};
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    dlib::array2d<unsigned char> image(gray.height(), gray.width());
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* line = gray.constScanLine(y);
        std::copy(line, line + gray.width(), &image[y][0]);
    }
    // Making the detector unpacks its model, which costs several searches,
    // so it is made once; the search changes the detector's scratch memory,
    // so each thread searches with a copy (which costs next to nothing).
    static const Detector model = makeDetector();
    thread_local Detector detector = model;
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
