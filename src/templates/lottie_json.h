#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace kvm {

// Compact JSON text of a Lottie document with every object's "ty" key
// written first. The renderer reads shape items in one pass and decides what
// an item is from "ty", so keys in alphabetical order (as QJsonDocument
// writes them) would make it skip every shape.
QByteArray writeLottieJson(const QJsonObject& root);

}  // namespace kvm
