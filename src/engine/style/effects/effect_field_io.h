#pragma once

#include "engine/style/effects/effect_field.h"

class QK_IoStream;

// One setting of an effect, in the form that the stream's version has for it, if any.
bool ReadEffectField(QK_IoStream* stream, const EffectField& field, EffectValue value);
void WriteEffectField(QK_IoStream* stream, const EffectField& field, EffectValue value);
