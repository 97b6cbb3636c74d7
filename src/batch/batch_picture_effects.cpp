/*
 * Checks each --picture-effect value and, only when all of them pass, appends them in order to the
 * main board's picture-effect table. parsePictureEffectOption reads each value, namesOffered
 * records whether the installed effects offer any names, and pictureEffectProblem gives the last
 * word on it.
 */
#include "batch/batch_picture_effects.h"

#include <vector>

#include "core/board.h"
#include "core/work_paths.h"
#include "effects/picture_effect_rows.h"

namespace kvm::batch {

namespace pe = effects::picture;

int applyPictureEffects(const QStringList& values, Board& main, const WorkPaths& paths, std::FILE* err) {
    if (values.isEmpty()) return 0;
    // This is worked out once for all values: it tells the checker whether the installed effect
    // list offers any names at all.
    const bool installed = !pe::offeredEffectNames(paths).isEmpty();
    std::vector<pe::PictureEffectInput> inputs;
    for (const QString& value : values) {
        QString why;
        // A value that parses has its `why` replaced by pictureEffectProblem's text, which is
        // empty when there is no problem.
        std::optional<pe::PictureEffectInput> input = pe::parsePictureEffectOption(value, &why);
        if (input) {
            input->namesOffered = installed;
            why = pe::pictureEffectProblem(*input);
        }
        if (!why.isEmpty()) {
            std::fprintf(err, "kalvimo-batch: --picture-effect \"%s\": %s\n", qPrintable(value), qPrintable(why));
            return 2;
        }
        inputs.push_back(*input);
    }
    Table& effects = main.table(pe::kEffectTable);
    // Captions are filled in only on a table that has none, so an existing table keeps its own.
    if (effects.captions.isEmpty()) effects.captions = pe::effectTableCaptions();
    for (const pe::PictureEffectInput& input : inputs) pe::addPictureEffect(effects, input, nullptr);
    return 0;
}

}  // namespace kvm::batch
