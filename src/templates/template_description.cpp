/*
 * Converts a TemplateDescription to and from INI form. The marker goes under the library's marker
 * section and key, and every other field goes under section "1" with its short key. toIniText
 * writes the library's marker word when marker is empty. fromIni reads the stored marker
 * unchanged, so an empty marker that was written out comes back as that word.
 */
#include "templates/template_description.h"

#include "core/ini_file.h"
#include "templates/template_library.h"

namespace kvm {

QString TemplateDescription::toIniText() const {
    IniFile ini;
    ini.setValue(library::kMarkerSection, library::kMarkerKey, marker.isEmpty() ? library::kMarkerWord : marker);
    const QString s = QStringLiteral("1");
    ini.setValue(s, QStringLiteral("mblx"), type);
    ini.setValue(s, QStringLiteral("mbfl"), category);
    ini.setValue(s, QStringLiteral("xpsl"), slotCount);
    ini.setValue(s, QStringLiteral("xpkd"), widths);
    ini.setValue(s, QStringLiteral("xpgd"), heights);
    ini.setValue(s, QStringLiteral("szhz"), orientations);
    ini.setValue(s, QStringLiteral("xpjpgmc"), pictureNames);
    ini.setValue(s, QStringLiteral("mbdx"), frameCount);
    return ini.toText();
}

TemplateDescription TemplateDescription::fromIni(const IniFile& ini) {
    const QString s = QStringLiteral("1");
    TemplateDescription d;
    d.marker = ini.value(library::kMarkerSection, library::kMarkerKey);
    d.type = ini.value(s, QStringLiteral("mblx"));
    d.category = ini.value(s, QStringLiteral("mbfl"));
    d.slotCount = ini.value(s, QStringLiteral("xpsl"));
    d.widths = ini.value(s, QStringLiteral("xpkd"));
    d.heights = ini.value(s, QStringLiteral("xpgd"));
    d.orientations = ini.value(s, QStringLiteral("szhz"));
    d.pictureNames = ini.value(s, QStringLiteral("xpjpgmc"));
    d.frameCount = ini.value(s, QStringLiteral("mbdx"));
    return d;
}

}  // namespace kvm
