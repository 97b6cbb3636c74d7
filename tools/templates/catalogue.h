#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <vector>

#include "lottie_builder.h"
#include "templates/template_description.h"

namespace kvm::templates {

// One template of the shipped library: its slotSizes and how its movie is made.
struct Recipe {
    QString type;        // shown name
    QString category;
    QString orientation; // "heng", "shu" or "shuheng" for every slot
    std::vector<QSize> slotSizes;  // an empty size is a whole-frame slot
    int frames = 150;
    std::function<void(lottie::Movie&, const Recipe&)> build;

    lottie::Movie movie() const;
    TemplateDescription description() const;
};

std::vector<Recipe> catalogue();

// The template that closes every album.
lottie::Movie endingMovie();

}  // namespace kvm::templates
