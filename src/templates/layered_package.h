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
constexpr quint32 kMaxLayerSize = 256u * 1024u * 1024u;

// One layer. Empty input stays empty in both directions.
QByteArray wrapLayer(const QByteArray& plain);
// A layer is good only when its zlib stream ends exactly at the end of the
// layer, its checksum matches and it expands to exactly the announced length
// (at most kMaxLayerSize); anything else is false with a reason. A layer
// announcing 0 bytes must still carry a valid empty stream.
bool unwrapLayer(const QByteArray& layered, QByteArray* plain, QString* error);

// Expands `depth` layers of `source` in memory into the working file
// `destination` (an existing one is deleted first). The destination only
// ever appears whole (written beside and renamed into place) but is not
// flushed to disk: working files live for one run. On failure nothing is
// left behind and `error` names the source and the reason.
bool expandFile(const QString& source, const QString& destination, int depth, QString* error);

// Reads and expands `depth` layers of `source` in memory only.
bool readExpanded(const QString& source, int depth, QByteArray* plain, QString* error);

// Expands `depth` layers of a file the user names, for the pack tool. The
// destination is left as it was until the whole result is written beside it
// and renamed over it; a destination that exists and is not a regular file,
// or is the source itself, is refused before anything is read.
bool unpackFile(const QString& source, const QString& destination, int depth, QString* error);

// Wraps `source` `depth` times into `destination`.
bool packFile(const QString& source, const QString& destination, int depth, QString* error);

// In-memory forms for the build-time tools and tests.
QByteArray wrap(const QByteArray& plain, int depth);
bool unwrap(const QByteArray& layered, int depth, QByteArray* plain, QString* error);

}  // namespace package
}  // namespace kvm
