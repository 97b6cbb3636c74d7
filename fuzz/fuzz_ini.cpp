// INI text: decoding from any bytes, parsing, and writing back. What the
// parser keeps must read back the same once written out.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "core/ini_file.h"
#include "core/text_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = kvm::decodeText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const kvm::IniFile ini = kvm::IniFile::parse(text);
    const QString written = ini.toText();
    if (kvm::IniFile::parse(written).toText() != written) abort();
    (void)ini.value(QStringLiteral("l_x_w_j_s_y"), QStringLiteral("l_x_w_j_s_y"));
    kvm::IniFile copy = ini;
    copy.setValue(QStringLiteral("General"), QStringLiteral("template_page"), QStringLiteral("help/templates.html"));
    if (copy.value(QStringLiteral("general"), QStringLiteral("TEMPLATE_PAGE")) != QStringLiteral("help/templates.html"))
        abort();
    return 0;
}
