#pragma once
// The QR code picture of a variable-QR label.
#include <QImage>
#include <QString>

// Makes the QR code of `texto` in `destino`. The text is encoded as UTF-8; a
// backslash followed by the letter n becomes a line break. The picture is
// drawn at the smallest whole module size s (1 or more) at which the symbol of
// N modules, with a white border of one module on each side, reaches
// `anchoEtiqueta`: (N + 2) × s pixels square. A label narrower than N + 2
// pixels keeps s = 1. Label code passes its width in screen pixels.
//
// The picture is black and white, in the pixel format that `destino` already
// has (32-bit RGB when `destino` is null). Returns true when `destino` holds
// the picture; false, with `destino` unchanged and no message, for an empty
// text, a text that does not fit in a QR code or any failure on the way.
bool GeneraQR(const QString& texto, QImage& destino, int anchoEtiqueta);

// The same picture in one bit per pixel (QImage::Format_Mono, colour 0 black,
// colour 1 white, the bits past each row's last pixel 0), whatever `destino`
// held: the form in which it prints. Returns as GeneraQR does.
bool GeneraQRBinario(const QString& texto, QImage& destino, int anchoEtiqueta);
