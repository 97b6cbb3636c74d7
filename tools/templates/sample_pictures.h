#pragma once

#include <QImage>
#include <QSize>

namespace kvm::templates {

// A made-up photo (sky, sun, hills) of the given size; `seed` varies colours.
QImage samplePhoto(QSize size, int seed);

}  // namespace kvm::templates
