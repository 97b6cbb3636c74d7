/*
 * Matches template description packages to movie packages and reports the ones left over. When
 * each folder's file names are unique and at least one stem appears in both folders, files are
 * paired by stem. Otherwise the k-th description is paired with the k-th movie.
 */
#include "templates/template_pairing.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace kvm::library {

namespace {

// The file name without its package extension.
QString stemOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // Drops the last four characters, the package extension, so "mb_007.rar" gives "mb_007".
    return name.left(name.size() - 4);
}

// Each stem to its file; false when a stem is taken twice.
bool stemsOf(const QStringList& files, QHash<QString, QString>* stems) {
    for (const QString& f : files) {
        const QString stem = stemOf(f);
        // A repeated stem makes name pairing ambiguous, so the caller switches to pairing by
        // position.
        if (stems->contains(stem)) return false;
        stems->insert(stem, f);
    }
    return true;
}

TemplatePairs byOrder(const QStringList& descriptions, const QStringList& movies) {
    TemplatePairs p;
    // With 5 descriptions and 3 movies, the first 3 of each are paired and the last 2 descriptions
    // are left over.
    const qsizetype n = std::min(descriptions.size(), movies.size());
    p.descriptions = descriptions.mid(0, n);
    p.movies = movies.mid(0, n);
    p.lonelyDescriptions = descriptions.mid(n);
    p.lonelyMovies = movies.mid(n);
    return p;
}

}  // namespace

TemplatePairs pairTemplates(const QStringList& descriptions, const QStringList& movies) {
    QHash<QString, QString> descriptionStems, movieStems;
    if (!stemsOf(descriptions, &descriptionStems) || !stemsOf(movies, &movieStems)) return byOrder(descriptions, movies);
    bool shared = false;
    // A single shared stem is enough to pair by name, so the scan stops at the first one.
    for (auto it = descriptionStems.cbegin(); it != descriptionStems.cend() && !shared; ++it)
        shared = movieStems.contains(it.key());
    if (!shared) return byOrder(descriptions, movies);

    TemplatePairs p;
    p.byName = true;
    QSet<QString> used;
    // Walks in description order, so the paired lists keep that order. With descriptions a, b, c
    // and movies a, c, d, this pairs (a, a) and (c, c) and leaves b and d over.
    for (const QString& d : descriptions) {
        const QString stem = stemOf(d);
        const auto movie = movieStems.constFind(stem);
        if (movie == movieStems.cend()) {
            p.lonelyDescriptions << d;
            continue;
        }
        p.descriptions << d;
        p.movies << *movie;
        used.insert(stem);
    }
    // Movies that no description claimed stay in their original folder order.
    for (const QString& m : movies)
        if (!used.contains(stemOf(m))) p.lonelyMovies << m;
    return p;
}

}  // namespace kvm::library
