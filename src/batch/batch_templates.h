#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>

#include "photos/crop_geometry.h"

namespace kvm {
class Board;
class DrawSource;
class WorkPaths;
}  // namespace kvm

namespace kvm::batch {

// The template options of kalvimo-batch, taken out of the command line
// before the other options are read.
struct TemplateOptions {
    QStringList templateFor;    // --template-for ROW:NAME (repeatable); NAME "随机换一个" or "random" draws one
    QStringList addTemplates;   // --add-template FILE.json (repeatable)
    QStringList removeTemplates;  // --remove-template NAME (repeatable)
    bool listTemplates = false;   // --list-templates
    bool libraryOnly() const { return !addTemplates.isEmpty() || !removeTemplates.isEmpty() || listTemplates; }
};

// Removes the template options from `args` into `options`; false with a
// message when one lacks its value.
bool takeTemplateOptions(QStringList& args, TemplateOptions* options, QString* error);
QString templateUsage();

// --add-template and --remove-template, before the library is loaded.
int changeUserTemplates(const TemplateOptions& options, std::FILE* out, std::FILE* err);

// --list-templates: one line per template of the loaded library.
void printTemplates(const Board& main, std::FILE* out);

// --template-for, each value checked before any is applied.
int applyTemplateChanges(const TemplateOptions& options, Board& main, const WorkPaths& paths, DrawSource& draws,
                         const photos::CropSettings& crop, std::FILE* err);

}  // namespace kvm::batch
