#pragma once

#include <QString>

namespace kvm {

class IniFile;

// One template's description as the library stores it: an INI text with the
// marker entry and section "1".
struct TemplateDescription {
    QString type;          // mblx
    QString category;      // mbfl
    QString slotCount;     // xpsl
    QString widths;        // xpkd, slot list such as "|1920|"
    QString heights;       // xpgd
    QString orientations;  // szhz, items heng / shu / shuheng
    QString pictureNames;  // xpjpgmc
    QString frameCount;    // mbdx
    QString marker;        // empty means the library's own marker word

    QString toIniText() const;
    // The description's fields as an INI text holds them (the marker too).
    static TemplateDescription fromIni(const IniFile& ini);
};

}  // namespace kvm
