#pragma once

#include <QString>

#include "templates/template_description.h"

namespace kvm {

// Descriptions come from packages users install later, so every value is
// held to what the player and the import can carry before a photo is placed
// on the template: a frame count of millions fills memory, a negative one
// ends the album early, a slot of 30000 pixels asks for gigabytes per photo.
constexpr int kMaxTemplateFrames = 15000;  // ten minutes at 25 frames a second
constexpr int kMaxTemplateSlots = 64;
// Slots are at most four times the composite frame (1920 x 1080) each way;
// 0 x 0 is a whole-frame slot.
constexpr int kMaxSlotWidth = 4 * 1920;
constexpr int kMaxSlotHeight = 4 * 1080;

// Empty when the description can be used; otherwise the first value out of
// bounds, as "key=value" and what it should be, for the user's message.
QString descriptionProblem(const TemplateDescription& d);

}  // namespace kvm
