#pragma once
// Numeric edits configured from a parameter of a parameter catalogue.

#include "NumEdit.h"

#include <QString>

class TKParameters;

// Format kind 0 (d) AsInt, 1 (f) AsFixed, 2 (e) AsExpo, 3 (g) AsGeneral, any other AsInt.
TValueTypeSet FormatKindToValueType(int kind);
// Kind, precision, range and default value of parameter Name, and its description as hint.
void BindNumEditToParameter(const TKParameters& parameters, TNumEdit& edit, const QString& name);
