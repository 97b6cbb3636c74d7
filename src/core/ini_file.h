#pragma once

#include <QMap>
#include <QString>

namespace kvm {

// A Windows-style INI text: "[section]" headers and "key=value" lines.
// Section and key names compare without regard to letter case, as the
// platform's own INI routines do; values are kept as written, trimmed.
class IniFile {
public:
    static IniFile parse(const QString& text);
    // Missing file reads as an empty INI.
    static IniFile load(const QString& path);

    QString value(const QString& section, const QString& key, const QString& fallback = QString()) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    QString toText() const;
    // Writes UTF-8; false when the file cannot be written.
    bool save(const QString& path) const;

private:
    struct Section {
        QString name;
        QList<QPair<QString, QString>> entries;
    };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    QList<Section> sections_;
};

}  // namespace kvm
