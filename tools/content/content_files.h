#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

namespace kvm::content {

// Writes through a temporary file so an interrupted build never leaves a
// half-written picture behind; creates missing folders.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error);

// Wraps `plain` `depth` times with the program's layered package code.
bool writePackage(const QString& path, const QByteArray& plain, int depth, QString* error);

QByteArray pngBytes(const QImage& image);
QByteArray jpegBytes(const QImage& image, int quality);

// Runs job(0) … job(count − 1) on every core; jobs must not share state.
void parallelFor(int count, const std::function<void(int)>& job);

}  // namespace kvm::content
