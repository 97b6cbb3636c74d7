#pragma once

#include <QByteArray>
#include <QString>

namespace kvm {

// A layered package wraps a file N times; each layer is a 4-byte little-endian
// length of the layer's expanded content followed by one zlib stream of it.
namespace package {

// Depths of the shipped packages.
constexpr int kTemplateDepth = 23;
constexpr int kDefaultPictureDepth = 17;
constexpr int kStockPictureDepth = 14;

// A layer claiming more than this is treated as damaged rather than
// allocating whatever four bytes ask for.
constexpr quint32 kMaxLayerSize = 512u * 1024u * 1024u;

// One layer. Empty input stays empty in both directions.
QByteArray wrapLayer(const QByteArray& plain);
// False with a reason on a short header, bad zlib data or a stream that
// ends before the announced length.
bool unwrapLayer(const QByteArray& layered, QByteArray* plain, QString* error);

// Expands `depth` layers through files: layer 1 from `source` into
// `scratch`, every further layer from `scratch` back into it, the last
// into `destination`; the scratch file is deleted afterwards. Existing
// scratch and destination files are deleted first. On failure neither
// file is left behind.
bool expandFile(const QString& source, const QString& scratch, const QString& destination, int depth,
                QString* error);

// Wraps `source` `depth` times into `destination`.
bool packFile(const QString& source, const QString& destination, int depth, QString* error);

// In-memory forms for the build-time tools and tests.
QByteArray wrap(const QByteArray& plain, int depth);
bool unwrap(const QByteArray& layered, int depth, QByteArray* plain, QString* error);

}  // namespace package
}  // namespace kvm
