#pragma once
// The drawing of a label's text inside its text cell.
#include <QFont>
#include <QString>

// How many pixels the baseline of a text moves down in its text cell (ascent
// plus descent of the font) so that marks drawn above the letters, such as
// the overlines of the Roman thousands (U+0305) and the double overline of
// the millions (U+033F), stay inside the cell instead of being cut off at its
// top. 0 for a text without such marks or whose marks fit; never more than the
// empty room under the text, so nothing is cut at the bottom either. The font
// is given in pixels (FuenteEnPixeles); the printer scales the result with
// the text.
int BajadaLineaBase(const QFont& fuenteEnPixeles, const QString& texto);
