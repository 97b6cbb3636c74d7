#pragma once

#include <QByteArray>
#include <QString>

#include "templates/template_description.h"

namespace kvm {
class Board;
}

namespace kvm::library {

struct Report;

// Templates of the user's own, made from Lottie animations: every image
// asset of the animation is a photo slot of the asset's size, its aspect
// deciding the orientation. Each lives in a folder of the user template
// folder, named like the template, holding its description "<name>.ini"
// (plain text) and its movie "<name>.rar" (a layered package, as shipped
// movies are).

constexpr qint64 kMaxLottieBytes = 50LL * 1024 * 1024;
constexpr int kMaxAssetWidth = 7680;
constexpr int kMaxAssetHeight = 4320;

// A Lottie animation made into a template movie and its description.
struct ConvertedTemplate {
    QByteArray movieJson;
    TemplateDescription description;
};

// Converts the animation `json` (named `name`); false with the reason (in
// the user's words, without the file's name) when it cannot be a template.
bool convertLottie(const QByteArray& json, const QString& name, ConvertedTemplate* out, QString* why);

// A folder name made from `text` that stays one plain folder: letters,
// digits, "-" and "_" only, at most 40 characters.
QString safeTemplateName(const QString& text);

// "添加模板…": the file as a user template; its name, or empty with a
// message naming the file and what is wrong (nothing is then written).
QString addUserTemplate(const QString& file, QString* error);
// "删除模板": false with a message when `name` is no user template.
bool removeUserTemplate(const QString& name, QString* error);

// Adds the user's templates to the template table after the shipped ones;
// a damaged one is left out and named in the report.
void readUserTemplates(Board& main, Report* report);

}  // namespace kvm::library
