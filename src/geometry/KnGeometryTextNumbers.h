#pragma once
// The number forms of the geometry's text formats: integers and fixed reals right-aligned in
// a field (wider numbers in full), and the 23-character scientific form (a blank or '-', one
// digit, '.', 14 digits, 'E', sign, 4 exponent digits). Always '.', never the locale, and a
// value that rounds to zero is never written with a minus sign.

#include <QString>

// Value right-aligned in Width.
QString IntegerField(int Value, int Width);
// Value with Decimals decimals, right-aligned in Width.
QString FixedField(double Value, int Width, int Decimals);
// Value in the 23-character scientific form.
QString ScientificField(double Value);
