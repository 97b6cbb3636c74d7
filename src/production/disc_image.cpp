#include "production/disc_image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <cstdio>
#include <cstdlib>

#include "production/disc_chapters.h"
#include "production/disc_standard.h"
#include "production/tool_process.h"

namespace kvm {

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString notMade(const QString& why) { return QStringLiteral("没有生成光盘镜像：") + why; }

// The last thing a tool said, which is usually why it stopped.
QString lastLine(const QString& output) {
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!it->trimmed().isEmpty()) return it->trimmed();
    return QString();
}

// A folder holding only what an earlier image put there may be replaced.
bool onlyDiscFolders(const QString& folder) {
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& e : entries)
        if (e != QLatin1String("VIDEO_TS") && e != QLatin1String("AUDIO_TS")) return false;
    return true;
}

bool renameInto(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

DiscImageNames discImageNames(const QString& kind, const QString& mpegPath) {
    QString base = mpegPath;
    if (base.endsWith(QLatin1String(".mpg"), Qt::CaseInsensitive)) base.chop(4);
    DiscImageNames n;
    if (kind == QLatin1String("DVD")) {
        n.dvdFolder = base + QStringLiteral("_DVD");
        n.iso = base + QStringLiteral(".iso");
    } else if (kind == QLatin1String("VCD") || kind == QLatin1String("SVCD")) {
        n.bin = base + QStringLiteral(".bin");
        n.cue = base + QStringLiteral(".cue");
    }
    return n;
}

QString discVolumeLabel(const QString& mpegPath) {
    QString name = QFileInfo(mpegPath).completeBaseName().toUpper();
    QString label;
    for (const QChar c : name) {
        const bool plain = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (plain) label += c;
        else if (!label.isEmpty() && !label.endsWith(QLatin1Char('_'))) label += QLatin1Char('_');
    }
    while (label.endsWith(QLatin1Char('_'))) label.chop(1);
    label.truncate(32);
    return label.isEmpty() ? QStringLiteral("ALBUM") : label;
}

int discToolTimeoutMs(qint64 bytes) {
    const qint64 ms = 60000 + qMax<qint64>(0, bytes) / (2 * 1000 * 1000) * 1000;
    return int(qMin<qint64>(ms, 4 * 3600 * 1000));
}

QString DiscImageMaker::findTool(const QString& name) const {
    return toolFolders.isEmpty() ? QStandardPaths::findExecutable(name)
                                 : QStandardPaths::findExecutable(name, toolFolders);
}

bool DiscImageMaker::runStep(const QString& program, const QStringList& arguments, const QString& workingFolder,
                             const QString& tvSystem, int timeoutMs, DiscImageResult& result) const {
    ToolCall call;
    call.program = program;
    call.arguments = arguments;
    call.workingFolder = workingFolder;
    // dvdauthor takes the TV system of anything the stream leaves open from here.
    call.environment.insert(QStringLiteral("VIDEO_FORMAT"), tvSystem);
    call.timeoutMs = timeoutMs;
    call.pump = pump;
    call.cancelled = cancelled;
    const ToolRun run = runTool(call);
    const QString name = QFileInfo(program).fileName();
    for (const QString& line : run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        result.log << name + QStringLiteral(": ") + line.trimmed();
    if (run.ok()) return true;
    if (run.cancelled) result.problem = notMade(QStringLiteral("已停止"));
    else if (run.timedOut) result.problem = notMade(QStringLiteral("%1 在 %2 秒内没有完成").arg(name).arg(timeoutMs / 1000));
    else if (!run.started) result.problem = notMade(QStringLiteral("%1 无法启动（%2）").arg(name, run.output));
    else {
        const QString why = lastLine(run.output);
        result.problem = notMade(QStringLiteral("%1 出错（%2）")
                                     .arg(name, why.isEmpty() ? QStringLiteral("退出码 %1").arg(run.exitCode) : why));
    }
    return false;
}

QString discImageNameProblem(const QString& kind, const QString& mpegPath) {
    if (kind != QLatin1String("VCD") && kind != QLatin1String("SVCD")) return {};
    const QString name = QFileInfo(discImageNames(kind, mpegPath).bin).fileName();
    for (const QChar c : name)
        if (c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("文件名“%1”中有引号或换行等字符，无法写进光盘镜像的 CUE 文件，请换一个文件名")
                .arg(QString(name).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    return {};
}

DiscImageResult DiscImageMaker::make(const DiscImageRequest& request) const {
    DiscImageResult result;
    const QString badName = discImageNameProblem(request.kind, request.mpegPath);
    if (!badName.isEmpty()) {
        result.problem = notMade(badName);
        return result;
    }
    const QFileInfo mpeg(request.mpegPath);
    // dvdauthor reads a file name ending in "|" as a command to run: only
    // plain ".mpg" files are handed on.
    if (!mpeg.isFile() || mpeg.suffix().compare(QLatin1String("mpg"), Qt::CaseInsensitive) != 0) {
        result.problem = notMade(QStringLiteral("相册文件不是 .mpg 文件：%1").arg(native(request.mpegPath)));
        return result;
    }
    const bool dvd = request.kind == QLatin1String("DVD");
    const QStringList tools = dvd ? QStringList{QStringLiteral("dvdauthor")} : QStringList{QStringLiteral("vcdimager")};
    for (const QString& tool : tools)
        if (findTool(tool).isEmpty()) {
            result.missingPackage = tool;
            break;
        }
    // A DVD player finds VIDEO_TS through the disc's UDF file system, which
    // genisoimage writes with -dvd-video; xorriso writes no UDF.
    if (dvd && result.missingPackage.isEmpty() && findTool(QStringLiteral("genisoimage")).isEmpty())
        result.missingPackage = QStringLiteral("genisoimage");
    if (!result.missingPackage.isEmpty()) {
        result.problem = notMade(QStringLiteral("本机没有安装软件包 %1（请用 sudo apt-get install %1 安装）")
                                     .arg(result.missingPackage));
        return result;
    }
    if (!dvd && request.kind != QLatin1String("VCD") && request.kind != QLatin1String("SVCD")) {
        result.problem = notMade(QStringLiteral("%1 不是光盘格式").arg(request.kind));
        return result;
    }

    // The tools write into a folder of their own beside the album, so that
    // the finished files move into place without a copy and a failed run
    // leaves nothing half made under the final names.
    // The folder's name is its own (two productions beside each other) and
    // keeps within the 255 bytes of a file name.
    QByteArray workName = QFile::encodeName(mpeg.fileName()) + ".disc.part-XXXXXX";
    if (workName.size() > 255) workName = "album.disc.part-XXXXXX";
    QByteArray workPath = QFile::encodeName(mpeg.absolutePath()) + '/' + workName;
    if (!::mkdtemp(workPath.data())) {
        result.problem = notMade(QStringLiteral("无法在相册旁边创建文件夹：%1").arg(native(mpeg.absolutePath())));
        return result;
    }
    const QString work = QFile::decodeName(workPath);
    const bool made = dvd ? makeDvd(request, work, result) : makeCd(request, work, result);
    QDir(work).removeRecursively();
    if (!made) {
        result.written.clear();
        return result;
    }
    // The stream's size was foreseen from its mean rate; say so if the image
    // still came out larger than the disc.
    qint64 size = 0;
    for (const QString& f : result.written)
        if (QFileInfo(f).isFile() && !f.endsWith(QLatin1String(".cue"))) size += QFileInfo(f).size();
    if (size > discCapacityBytes(request.kind))
        result.problem = QStringLiteral("光盘镜像有 %1 MB，超过一张%2光盘的容量，需要减少相片后重新制作")
                             .arg(size / 1000000)
                             .arg(request.kind);
    return result;
}

bool DiscImageMaker::makeDvd(const DiscImageRequest& request, const QString& work, DiscImageResult& result) const {
    const DiscImageNames names = discImageNames(request.kind, request.mpegPath);
    if (QFileInfo::exists(names.dvdFolder) && (!QFileInfo(names.dvdFolder).isDir() || !onlyDiscFolders(names.dvdFolder))) {
        result.problem = notMade(QStringLiteral("%1 已存在，其中还有别的文件").arg(native(names.dvdFolder)));
        return false;
    }
    const QString mpeg = QFileInfo(request.mpegPath).absoluteFilePath();
    const int timeout = discToolTimeoutMs(QFileInfo(mpeg).size());
    const QString tree = work + QStringLiteral("/DVD");
    const QString config = work + QStringLiteral("/dvdauthor.xml");
    {
        // The paths go in as XML attribute values, escaped by the writer.
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            result.problem = notMade(QStringLiteral("无法写入：%1").arg(native(config)));
            return false;
        }
        QXmlStreamWriter xml(&file);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("dvdauthor"));
        xml.writeAttribute(QStringLiteral("dest"), tree);
        xml.writeEmptyElement(QStringLiteral("vmgm"));
        xml.writeStartElement(QStringLiteral("titleset"));
        xml.writeStartElement(QStringLiteral("titles"));
        xml.writeEmptyElement(QStringLiteral("video"));
        xml.writeAttribute(QStringLiteral("format"), request.tvSystem.toLower());
        xml.writeAttribute(QStringLiteral("aspect"), request.wide ? QStringLiteral("16:9") : QStringLiteral("4:3"));
        // A 4:3 television shows the wide album whole, between bars.
        if (request.wide) xml.writeAttribute(QStringLiteral("widescreen"), QStringLiteral("nopanscan"));
        xml.writeStartElement(QStringLiteral("pgc"));
        xml.writeEmptyElement(QStringLiteral("vob"));
        xml.writeAttribute(QStringLiteral("file"), mpeg);
        if (!request.chapterStarts.empty())
            xml.writeAttribute(QStringLiteral("chapters"), dvdChapterList(request.chapterStarts));
        xml.writeEndElement();  // pgc
        xml.writeEndElement();  // titles
        xml.writeEndElement();  // titleset
        xml.writeEndElement();  // dvdauthor
        xml.writeEndDocument();
        if (!file.flush()) {
            result.problem = notMade(QStringLiteral("无法写入：%1").arg(native(config)));
            return false;
        }
    }
    if (!runStep(findTool(QStringLiteral("dvdauthor")), {QStringLiteral("-x"), config}, work, request.tvSystem, timeout,
                 result))
        return false;

    // The tree is named by the working folder ("."), so no part of the
    // album's name is read as an option or a pattern.
    const QString iso = work + QStringLiteral("/image.iso");
    const QStringList args{QStringLiteral("-dvd-video"), QStringLiteral("-V"), discVolumeLabel(request.mpegPath),
                           QStringLiteral("-o"), iso, QStringLiteral(".")};
    if (!runStep(findTool(QStringLiteral("genisoimage")), args, tree, request.tvSystem, timeout, result)) return false;

    if (QFileInfo::exists(names.dvdFolder) && !QDir(names.dvdFolder).removeRecursively()) {
        result.problem = notMade(QStringLiteral("无法替换：%1").arg(native(names.dvdFolder)));
        return false;
    }
    if (!renameInto(tree, names.dvdFolder) || !renameInto(iso, names.iso)) {
        result.problem = notMade(QStringLiteral("无法保存为：%1").arg(native(names.iso)));
        return false;
    }
    result.written << names.dvdFolder << names.iso;
    return true;
}

bool DiscImageMaker::makeCd(const DiscImageRequest& request, const QString& work, DiscImageResult& result) const {
    const DiscImageNames names = discImageNames(request.kind, request.mpegPath);
    const QString mpeg = QFileInfo(request.mpegPath).absoluteFilePath();
    // The cue sheet names the bin file as given here: its final name,
    // without a folder, as the two stay side by side.
    const QString bin = QFileInfo(names.bin).fileName();
    const QString cue = QFileInfo(names.cue).fileName();
    const bool vcd = request.kind == QLatin1String("VCD");
    QStringList args{QStringLiteral("--type=%1").arg(vcd ? QStringLiteral("vcd2") : QStringLiteral("svcd")),
                     QStringLiteral("--iso-volume-label=%1").arg(discVolumeLabel(request.mpegPath)),
                     QStringLiteral("--cue-file=%1").arg(cue), QStringLiteral("--bin-file=%1").arg(bin)};
    // The encoder leaves room for the SVCD scan offsets; they are known
    // only once the stream has its place on the disc.
    if (!vcd) args << QStringLiteral("--update-scan-offsets");
    args << mpeg;
    if (!runStep(findTool(QStringLiteral("vcdimager")), args, work, request.tvSystem,
                 discToolTimeoutMs(QFileInfo(mpeg).size()), result))
        return false;
    if (!renameInto(work + QLatin1Char('/') + bin, names.bin) || !renameInto(work + QLatin1Char('/') + cue, names.cue)) {
        result.problem = notMade(QStringLiteral("无法保存为：%1").arg(native(names.bin)));
        return false;
    }
    result.written << names.bin << names.cue;
    return true;
}

}  // namespace kvm
