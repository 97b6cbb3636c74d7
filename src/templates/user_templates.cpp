/*
 * Turns a user's Lottie JSON into a template of this program and manages the user template folder.
 * convertLottie rejects animations that the renderer cannot play. It renames the image assets to
 * the slots "picture_1", "picture_2" and so on, adds the shared starting picture and the marker
 * variable, and derives a TemplateDescription. addUserTemplate converts a file, writes the
 * description and the wrapped movie into a hidden staging folder, then renames that folder into
 * place. readUserTemplates checks each template folder again and appends the sound ones to the
 * template table after the built-in templates. removeUserTemplate deletes only folders whose names
 * pass safeTemplateName unchanged.
 */
#include "templates/user_templates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>
#include <map>
#include <rlottie.h>

#include "core/board.h"
#include "core/ini_file.h"
#include "core/text_decoding.h"
#include "templates/description_check.h"
#include "templates/layered_package.h"
#include "templates/lottie_json.h"
#include "templates/lottie_movie.h"
#include "templates/template_library.h"
#include "templates/user_template_folder.h"

namespace kvm::library {

namespace {

// The category given to every template this code writes.
const QString kCategory = QStringLiteral("用户模板");

// Layer kinds the renderer draws: precomposition, solid, image, null, shape.
bool playableLayerType(int ty) { return ty >= 0 && ty <= 4; }

// Precompositions hold layers and data footage is marked "t": 3; the rest
// that name a file are pictures.
bool isImageAsset(const QJsonObject& a) {
    // An asset with a file name under "p", no "layers" and no "t" of 3 counts as a picture. A
    // precomposition has "layers" and does not.
    return a.contains(QStringLiteral("p")) && !a.contains(QStringLiteral("layers")) &&
           a.value(QStringLiteral("t")).toInt(0) != 3;
}

// Expressions sit in animated properties as a text under "x"; the renderer
// does not run them, so the animation would not move as its author made it.
bool hasExpression(const QJsonValue& v) {
    // Walks the whole JSON tree. A string under any key named "x" counts, wherever it sits.
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            if (hasExpression(item)) return true;
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.key() == QLatin1String("x") && it.value().isString()) return true;
            if (hasExpression(it.value())) return true;
        }
    }
    return false;
}

// The first layer the renderer cannot play, as text for the user; empty when all can be.
QString unplayableLayer(const QJsonArray& layers) {
    // Checks only the array it is given. The caller calls it again for each precomposition's
    // layers. A layer flagged "ddd" = 1 is refused as 3D.
    for (const QJsonValue& v : layers) {
        const QJsonObject l = v.toObject();
        const int ty = l.value(QStringLiteral("ty")).toInt(-1);
        const QString name = l.value(QStringLiteral("nm")).toString().left(40);
        if (!playableLayerType(ty)) {
            const QString kind = ty == 5 ? QStringLiteral("文字图层") : QStringLiteral("类型为 %1 的图层").arg(ty);
            return QStringLiteral("%1“%2”").arg(kind, name);
        }
        if (l.value(QStringLiteral("ddd")).toInt(0) == 1) return QStringLiteral("三维图层“%1”").arg(name);
    }
    return QString();
}

// Points every "refId" from the old image ids to the new ones.
QJsonValue renamed(const QJsonValue& v, const std::map<QString, QString>& ids) {
    // Rebuilds the value from copies and returns the result. A refId missing from the map, such as
    // a precomposition id, is left as it was.
    if (v.isArray()) {
        QJsonArray a = v.toArray();
        for (int i = 0; i < a.size(); ++i) a[i] = renamed(a[i], ids);
        return a;
    }
    if (!v.isObject()) return v;
    QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key() == QLatin1String("refId") && it.value().isString()) {
            const auto found = ids.find(it.value().toString());
            if (found != ids.end()) it.value() = found->second;
        } else if (it.value().isArray() || it.value().isObject()) {
            it.value() = renamed(it.value(), ids);
        }
    }
    return o;
}

// ["1920", "1080"] gives "|1920|1080|". An empty list gives "||".
QString slotList(const QStringList& items) { return QLatin1Char('|') + items.join(QLatin1Char('|')) + QLatin1Char('|'); }

// A folder edited by hand must still keep its pictures where the template
// made them: slots beside the movie, the starting picture where the album
// puts it. The player writes a fitted copy of each picture under its id.
bool picturesInPlace(const LottieMovie& movie) {
    // Accepts picture_1 to picture_999, with no leading zero.
    static const QRegularExpression slotId(QStringLiteral("^picture_[1-9][0-9]{0,2}$"));
    for (const movie::ImageAsset& a : movie.images()) {
        if (a.id == QLatin1String("picture_0")) {
            // The starting picture must point at the shared file that convertLottie sets up.
            if (a.relativePath != QLatin1String("../../pic/picture_0.rar")) return false;
        } else if (!slotId.match(a.id).hasMatch() || a.relativePath != a.id + QStringLiteral(".rar")) {
            return false;
        }
    }
    return true;
}

QString cannotAdd(const QString& file, const QString& why) {
    return QStringLiteral("无法添加模板“%1”：%2").arg(QDir::toNativeSeparators(file), why);
}

}  // namespace

QString safeTemplateName(const QString& text) {
    QString out;
    // Every character other than a letter, digit, '-' or '_' becomes '_', so "my photo.v2" gives
    // "my_photo_v2". The result never starts with '.', which readUserTemplates skips as a folder
    // still being added.
    for (const QChar c : text) out += c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ? c : QLatin1Char('_');
    out = out.left(40);
    while (out.startsWith(QLatin1Char('-'))) out.remove(0, 1);
    // A name made only of dashes, such as "---", ends up empty and becomes "template".
    return out.isEmpty() ? QStringLiteral("template") : out;
}

bool convertLottie(const QByteArray& json, const QString& name, ConvertedTemplate* out, QString* why) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        *why = QStringLiteral("不是 JSON 文件（%1）").arg(parseError.errorString());
        return false;
    }
    QJsonObject root = doc.object();
    // A missing "ip" or "op" reads as -1 and fails the range check below.
    const double ip = root.value(QStringLiteral("ip")).toDouble(-1);
    const double op = root.value(QStringLiteral("op")).toDouble(-1);
    if (!root.value(QStringLiteral("layers")).isArray() || ip < 0 || op <= ip || root.value(QStringLiteral("w")).toInt() <= 0 ||
        root.value(QStringLiteral("h")).toInt() <= 0) {
        *why = QStringLiteral("不是 Lottie 动画（缺少图层、帧范围或画面大小）");
        return false;
    }
    // Rounds the frame span, so ip 0 and op 90.4 give 90 frames.
    const int frames = int(std::lround(op - ip));
    if (frames > kMaxTemplateFrames) {
        *why = QStringLiteral("有 %1 帧，模板最多 %2 帧").arg(frames).arg(kMaxTemplateFrames);
        return false;
    }
    if (hasExpression(root)) {
        *why = QStringLiteral("含有表达式，本软件的播放器不能播放表达式");
        return false;
    }
    QString layer = unplayableLayer(root.value(QStringLiteral("layers")).toArray());
    QJsonArray assets = root.value(QStringLiteral("assets")).toArray();
    // Precompositions are checked one by one until the first unplayable layer is found.
    for (const QJsonValue& v : assets)
        if (layer.isEmpty() && v.toObject().contains(QStringLiteral("layers")))
            layer = unplayableLayer(v.toObject().value(QStringLiteral("layers")).toArray());
    if (!layer.isEmpty()) {
        *why = QStringLiteral("含有本软件的播放器不能播放的%1").arg(layer);
        return false;
    }

    // Image assets become the slots "picture_1", "picture_2", ... in their
    // order, read from the template's own folder; what they held (embedded
    // or external) was a placeholder.
    std::map<QString, QString> ids;
    QStringList widths, heights, orientations, names;
    // k counts only picture assets, so the first picture becomes picture_1 wherever it sits among
    // the precompositions.
    for (int i = 0; i < assets.size(); ++i) {
        QJsonObject a = assets[i].toObject();
        if (!isImageAsset(a)) continue;
        const int w = a.value(QStringLiteral("w")).toInt(0), h = a.value(QStringLiteral("h")).toInt(0);
        const QString id = a.value(QStringLiteral("id")).toString();
        if (w <= 0 || h <= 0 || w > kMaxAssetWidth || h > kMaxAssetHeight) {
            *why = QStringLiteral("图片素材“%1”的大小为 %2x%3，应在 1x1 到 %4x%5 之间")
                       .arg(id.left(40))
                       .arg(w)
                       .arg(h)
                       .arg(kMaxAssetWidth)
                       .arg(kMaxAssetHeight);
            return false;
        }
        const int k = int(names.size()) + 1;
        if (k > kMaxTemplateSlots) {
            *why = QStringLiteral("图片素材超过 %1 个").arg(kMaxTemplateSlots);
            return false;
        }
        const QString slot = QStringLiteral("picture_%1").arg(k);
        ids[id] = slot;
        a.insert(QStringLiteral("id"), slot);
        // Clearing "u", pointing "p" at the slot file and setting "e" to 0 makes the asset read an
        // external file beside the movie. Any embedded data is dropped.
        a.insert(QStringLiteral("u"), QString());
        a.insert(QStringLiteral("p"), slot + QStringLiteral(".rar"));
        a.insert(QStringLiteral("e"), 0);
        assets[i] = a;
        widths << QString::number(w);
        heights << QString::number(h);
        // 1920x1080 gives "heng", 1080x1920 gives "shu", and a square gives "shuheng".
        orientations << (w > h ? QStringLiteral("heng") : w < h ? QStringLiteral("shu") : QStringLiteral("shuheng"));
        names << slot;
    }
    if (names.isEmpty()) {
        *why = QStringLiteral("没有图片素材，没有可以放相片的位置");
        return false;
    }
    // refIds inside precompositions are renamed only after every id is known. Top-level layers are
    // renamed when root is rebuilt below.
    for (int i = 0; i < assets.size(); ++i)
        if (assets[i].toObject().contains(QStringLiteral("layers"))) assets[i] = renamed(assets[i], ids);
    // The picture the album shows before the movie's first frame, where
    // production and the previews put it for every template.
    assets.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("picture_0")},
                              {QStringLiteral("w"), 1920},
                              {QStringLiteral("h"), 1080},
                              {QStringLiteral("u"), QStringLiteral("../../pic/")},
                              {QStringLiteral("p"), QStringLiteral("picture_0.rar")},
                              {QStringLiteral("e"), 0}});
    root.insert(QStringLiteral("assets"), assets);
    root.insert(QStringLiteral("layers"), renamed(root.value(QStringLiteral("layers")), ids));
    // The player and readUserTemplates both refuse a movie whose marker variable does not match.
    root.insert(movie::kMarkerKey, QJsonObject{{QStringLiteral("name"), movie::kMarkerVariable},
                                               {QStringLiteral("value"), movie::kMarkerValue}});
    const QByteArray movie = writeLottieJson(root);

    // The renderer has the last word on whether it can play the animation.
    if (!rlottie::Animation::loadFromData(movie.toStdString(), std::string(), std::string(), false)) {
        *why = QStringLiteral("本软件的播放器无法读取这个动画");
        return false;
    }
    TemplateDescription d;
    d.type = name;
    d.category = kCategory;
    d.slotCount = QString::number(names.size());
    d.widths = slotList(widths);
    d.heights = slotList(heights);
    d.orientations = slotList(orientations);
    d.pictureNames = slotList(names);
    d.frameCount = QString::number(frames);
    // The finished description goes through the same check that readUserTemplates applies later.
    const QString problem = descriptionProblem(d);
    if (!problem.isEmpty()) {
        *why = QStringLiteral("数值不合理：%1").arg(problem);
        return false;
    }
    out->movieJson = movie;
    out->description = d;
    return true;
}

QString addUserTemplate(const QString& file, QString* error) {
    const QFileInfo info(file);
    if (!info.isFile()) {
        *error = cannotAdd(file, QStringLiteral("找不到这个文件"));
        return QString();
    }
    if (info.size() > kMaxLottieBytes) {
        *error = cannotAdd(file, QStringLiteral("文件有 %1 MB，模板文件最大 50 MB").arg(info.size() / (1024 * 1024)));
        return QString();
    }
    // The suffix is compared case-insensitively, so ".LOTTIE" is refused too.
    if (info.suffix().compare(QLatin1String("lottie"), Qt::CaseInsensitive) == 0) {
        *error = cannotAdd(file, QStringLiteral("暂不能读取 .lottie 压缩包，请先解出其中的 JSON 动画文件再添加"));
        return QString();
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = cannotAdd(file, f.errorString());
        return QString();
    }
    const QString base = safeTemplateName(info.completeBaseName());
    ConvertedTemplate converted;
    QString why;
    // Reads at most one byte more than the limit.
    if (!convertLottie(f.read(kMaxLottieBytes + 1), base, &converted, &why)) {
        *error = cannotAdd(file, why);
        return QString();
    }
    const QString folder = userTemplateFolder();
    QString name = base;
    // If "trip" is taken, the names tried next are "trip_2", then "trip_3", and so on. The
    // description then takes the name actually used.
    for (int n = 2; QFileInfo::exists(folder + name); ++n) name = QStringLiteral("%1_%2").arg(base).arg(n);
    converted.description.type = name;
    // Written aside and moved in whole, so the library never sees half a template.
    const QString aside = folder + QStringLiteral(".adding-") + name;
    // Clears a staging folder left over from an earlier failed attempt.
    QDir(aside).removeRecursively();
    auto write = [&](const QString& path, const QByteArray& bytes) {
        QSaveFile out(path);
        // QSaveFile writes to a temporary file and replaces the target only on commit. A short
        // write also counts as failure.
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
    };
    if (!QDir().mkpath(aside) ||
        !write(aside + QLatin1Char('/') + name + QStringLiteral(".ini"), converted.description.toIniText().toUtf8()) ||
        !write(aside + QLatin1Char('/') + name + QStringLiteral(".rar"), package::wrap(converted.movieJson, package::kTemplateDepth)) ||
        !QDir().rename(aside, folder + name)) {
        QDir(aside).removeRecursively();
        *error = cannotAdd(file, QStringLiteral("无法写入用户模板文件夹 %1").arg(QDir::toNativeSeparators(folder)));
        return QString();
    }
    return name;
}

bool removeUserTemplate(const QString& name, QString* error) {
    const QString folder = userTemplateFolder() + name;
    // A name containing '/', '.' or spaces differs from its safe form and is refused. So only a
    // plain folder directly under the user template folder is deleted.
    if (name.isEmpty() || safeTemplateName(name) != name || !QFileInfo(folder).isDir()) {
        *error = QStringLiteral("“%1”不是用户模板；本软件自带的模板不能删除。").arg(name);
        return false;
    }
    if (!QDir(folder).removeRecursively()) {
        *error = QStringLiteral("无法删除用户模板文件夹 %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

void readUserTemplates(Board& main, Report* report) {
    Table& table = main.table(kTemplateTable);
    const QDir dir(userTemplateFolder());
    // Numbering continues after the built-in descriptions. With 12 of them, user templates are
    // numbered 12, 13 and so on.
    int number = main.lines(kDescriptionList).size();
    QStringList damaged;
    // Sorted by name, so the numbering does not depend on the file system's order.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name.startsWith(QLatin1Char('.'))) continue;  // one being added
        const QString folder = dir.filePath(name) + QLatin1Char('/');
        QFile ini(folder + name + QStringLiteral(".ini"));
        // Reads at most 1 MiB of the description. An unreadable file gives a default description,
        // which fails the marker check below.
        const TemplateDescription d = ini.open(QIODevice::ReadOnly)
                                          ? TemplateDescription::fromIni(IniFile::parse(decodeText(ini.read(1 << 20))))
                                          : TemplateDescription();
        const QString movie = folder + name + QStringLiteral(".rar");
        QFile movieFile(movie);
        QByteArray json;
        LottieMovie parsed;
        QString why;
        // The checks short-circuit in order. A wrapped movie may be up to twice the raw JSON
        // limit.
        const bool fine = d.marker == kMarkerWord && descriptionProblem(d).isEmpty() &&
                          movieFile.open(QIODevice::ReadOnly) && movieFile.size() <= 2 * kMaxLottieBytes &&
                          package::unwrap(movieFile.readAll(), package::kTemplateDepth, &json, &why) &&
                          parsed.loadJson(json, movie, &why) &&
                          parsed.variable(movie::kMarkerVariable) == movie::kMarkerValue && picturesInPlace(parsed);
        if (!fine) {
            damaged << name;
            continue;
        }
        // Cells follow the Column order, with the class column left empty. slotCount and
        // frameCount go through toInt, so text that is not a number is stored as "0".
        table.addRow({d.type, d.category, QString::number(d.slotCount.trimmed().toInt()), d.widths, d.heights,
                      d.orientations, d.pictureNames, movie, QString(), QString::number(number++),
                      QString::number(d.frameCount.trimmed().toInt())});
    }
    // All damaged folders are named in a single message.
    if (!damaged.isEmpty())
        report->problems << QStringLiteral("以下用户模板已损坏，已略去：%1").arg(damaged.join(QStringLiteral("，")));
}

}  // namespace kvm::library
