/*
 * Holds an INI text as an ordered list of sections, each an ordered list of key/value pairs, both
 * looked up by case-insensitive linear search. parse builds it, value and setValue read and change
 * it, and toText and save write it back with CRLF line ends, so comments, blank lines and repeated
 * keys of the parsed text do not survive.
 */
#include "core/ini_file.h"

#include <QFile>

#include "core/text_decoding.h"

namespace kvm {

IniFile IniFile::parse(const QString& text) {
    IniFile ini;
    Section* current = nullptr;
    // Splitting on '\n' alone still handles CRLF files, since trimming each line drops the '\r';
    // key lines before the first header have no section and are dropped.
    const auto lines = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView raw : lines) {
        QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            if (end < 0) continue;
            const QString name = line.mid(1, end - 1).trimmed().toString();
            // A repeated header reopens the existing section, so "[A]" twice gives one section A;
            // the pointer into sections_ stays valid because the list grows only here, where
            // current is set anew.
            current = ini.find(name);
            if (!current) {
                ini.sections_.append(Section{name, {}});
                current = &ini.sections_.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no '=' or nothing before it; " Size = 12 " gives key "Size" and value
        // "12".
        if (eq <= 0 || !current) continue;
        const QString key = line.left(eq).trimmed().toString();
        const QString val = line.mid(eq + 1).trimmed().toString();
        bool replaced = false;
        for (auto& e : current->entries) {
            if (e.first.compare(key, Qt::CaseInsensitive) == 0) {
                replaced = true;  // the first occurrence wins, as on the original platform
                break;
            }
        }
        if (!replaced) current->entries.append({key, val});
    }
    return ini;
}

IniFile IniFile::load(const QString& path) {
    QString text;
    if (!readTextFile(path, &text)) return IniFile();
    return parse(text);
}

IniFile::Section* IniFile::find(const QString& section) {
    for (auto& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& section) const {
    return const_cast<IniFile*>(this)->find(section);
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    const Section* s = find(section);
    if (!s) return fallback;
    for (const auto& e : s->entries)
        if (e.first.compare(key, Qt::CaseInsensitive) == 0) return e.second;
    return fallback;
}

// A missing section is appended at the end; an existing key keeps its first spelling and only its
// value changes.
void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    Section* s = find(section);
    if (!s) {
        sections_.append(Section{section, {}});
        s = &sections_.last();
    }
    for (auto& e : s->entries) {
        if (e.first.compare(key, Qt::CaseInsensitive) == 0) {
            e.second = value;
            return;
        }
    }
    s->entries.append({key, value});
}

QString IniFile::toText() const {
    QString out;
    for (const auto& s : sections_) {
        out += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const auto& e : s.entries) out += e.first + QLatin1Char('=') + e.second + QStringLiteral("\r\n");
    }
    return out;
}

bool IniFile::save(const QString& path) const {
    QFile f(path);
    // Truncate drops longer old content; a short write returns false and leaves the file partly
    // written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes = toText().toUtf8();
    return f.write(bytes) == bytes.size();
}

}  // namespace kvm
