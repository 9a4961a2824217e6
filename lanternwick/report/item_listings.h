// The report's item lines: what a dead or defeated character carries and what a container module holds.
#pragma once

#include "Unreal/UObject.hpp"
#include "classify/answer_caches.h"
#include "game/symbols.h"

namespace Lanternwick {

void report_character_items(const Symbols& symbols, AnswerCaches& caches, RC::Unreal::UObject* character);
void report_container_items(RC::Unreal::UObject* module);

} // namespace Lanternwick
