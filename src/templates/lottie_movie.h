#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace kvm {

// A template movie: a Lottie animation whose image assets are the photo
// slots ("picture_" + k + ".rar" beside the movie) and the starting picture
// ("../../pic/picture_0.rar"), plus a marker object of our own that says the
// movie belongs to this program.
namespace movie {

// The marker variable and its value, shared by every template movie.
inline const QString kMarkerVariable = QStringLiteral("kvm_moban");
inline const QString kMarkerValue = QStringLiteral("kalvimo2017");
// Top-level key of the marker object: {"kvm_marker": {"name": ..., "value": ...}}.
inline const QString kMarkerKey = QStringLiteral("kvm_marker");
// Layer whose opacity the variable "xc_alpha" sets.
inline const QString kAlphaLayer = QStringLiteral("xc_alpha");

struct ImageAsset {
    QString id;
    QString relativePath;  // "u" + "p", relative to the movie's folder
    QString fullPath;
    QSize declaredSize;    // the box the movie draws the picture in
};

}  // namespace movie

// Parses and checks a movie; keeps the JSON so variables can be applied
// before the animation is built.
class LottieMovie {
public:
    // False with a reason when the file is not a readable Lottie movie.
    bool load(const QString& path, QString* error);
    // The same from JSON text in memory; `path` places the movie's folder.
    bool loadJson(const QByteArray& json, const QString& path, QString* error);

    const QString& path() const { return path_; }
    QString folder() const;
    int frameRate() const { return frameRate_; }
    int totalFrames() const { return totalFrames_; }
    QSize size() const { return size_; }
    const std::vector<movie::ImageAsset>& images() const { return images_; }

    // The movie's own variables: the marker pair from its marker object.
    QString variable(const QString& name) const;
    // Opacity (0-100) of the "xc_alpha" layer; false when the movie has none.
    bool setAlphaLayerOpacity(double percent);
    // Points an image asset at another file in the movie's folder (used to
    // hand the renderer a picture fitted to the asset's box).
    void replaceImageFile(const QString& id, const QString& fileName);

    QByteArray toJson() const;

    // Whether picture `id` can be seen at movie frame `frame` (0-based), as
    // far as the layers' spans, hidden flags and opacity tell; true when in
    // doubt (the picture used inside a precomposition or as a matte).
    bool mayShowImageAt(const QString& id, int frame) const;

private:
    QString path_;
    QJsonObject root_;
    int frameRate_ = 25;
    int totalFrames_ = 0;
    QSize size_;
    std::vector<movie::ImageAsset> images_;
};

}  // namespace kvm
