#pragma once
// Reads a barcode or QR code picture as a scanner would: zbarimg on the
// picture enlarged, inside a white quiet zone.
#include <QByteArray>
#include <QImage>

// The bytes zbarimg reads (with --raw, and -Sbinary when `binario`: the exact
// bytes of the code; text output loses its final line feed); empty when it
// finds no code. `aumento` enlarges the
// picture first (whole pixels); `margen` is the quiet zone in pixels.
QByteArray LeeCodigo(const QImage& imagen, bool binario = false, int aumento = 3, int margen = 20);
