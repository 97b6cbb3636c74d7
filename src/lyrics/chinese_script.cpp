#include "lyrics/chinese_script.h"

#include <QDebug>
#include <exception>
#include <memory>
#include <opencc/Config.hpp>
#include <opencc/Converter.hpp>
#include <string>

namespace kvm::audio {

namespace {

// A converter built from one character dictionary only: "STCharacters" maps
// simplified to traditional, "TSCharacters" the other way. The shipped
// s2t/t2s configurations add phrase tables that may change the length.
struct CharacterConverter {
    opencc::ConverterPtr converter;
    QString error;

    explicit CharacterConverter(const char* dictionary) {
        const std::string dict = std::string(R"({"type":"ocd2","file":")") + dictionary + R"(.ocd2"})";
        const std::string json = std::string(R"({"name":")") + dictionary +
                                 R"(","segmentation":{"type":"mmseg","dict":)" + dict +
                                 R"(},"conversion_chain":[{"dict":)" + dict + "}]}";
        try {
            opencc::Config config;
            // OpenCC looks in this folder first and then in its own data folder.
            converter = config.NewFromString(json, "/usr/share/opencc/");
        } catch (const std::exception& e) {
            error = QStringLiteral("OpenCC %1: %2").arg(QString::fromLatin1(dictionary), QString::fromUtf8(e.what()));
            qWarning().noquote() << error;
        }
    }
};

const CharacterConverter& converterFor(ChineseScript script) {
    // Loading a dictionary takes milliseconds; every karaoke line reuses it.
    static const CharacterConverter toTraditional("STCharacters");
    static const CharacterConverter toSimplified("TSCharacters");
    return script == ChineseScript::Traditional ? toTraditional : toSimplified;
}

}  // namespace

ChineseScript chineseScriptFromCell(const QString& cell) {
    return cell == QLatin1String("fanti") ? ChineseScript::Traditional : ChineseScript::Simplified;
}

QString convertChineseScript(const QString& text, ChineseScript script) {
    const CharacterConverter& c = converterFor(script);
    if (!c.converter || text.isEmpty()) return text;
    QString converted;
    try {
        converted = QString::fromStdString(c.converter->Convert(text.toStdString()));
    } catch (const std::exception& e) {
        qWarning().noquote() << "OpenCC:" << e.what();
        return text;
    }
    // The character tables map one character to one; should a table ever do
    // otherwise, the line is kept as written rather than misaligned.
    return converted.toUcs4().size() == text.toUcs4().size() ? converted : text;
}

bool chineseScriptTablesAvailable(QString* error) {
    for (ChineseScript s : {ChineseScript::Simplified, ChineseScript::Traditional}) {
        const CharacterConverter& c = converterFor(s);
        if (!c.converter) {
            if (error) *error = c.error;
            return false;
        }
    }
    return true;
}

}  // namespace kvm::audio
