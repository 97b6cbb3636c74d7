#pragma once

#include <QStringList>

namespace kvm::library {

// Which description goes with which movie. Libraries name a template's two
// packages alike ("mb_007.rar" in both folders), so pairing by that name
// keeps one missing file from shifting every later pair onto the wrong
// movie. When no name is shared, or a name is used twice within one folder,
// the k-th description goes with the k-th movie, as the format has it.
struct TemplatePairs {
    QStringList descriptions;  // paired, in description order
    QStringList movies;        // movies[k] goes with descriptions[k]
    QStringList lonelyDescriptions;
    QStringList lonelyMovies;
    bool byName = false;
};

TemplatePairs pairTemplates(const QStringList& descriptions, const QStringList& movies);

}  // namespace kvm::library
