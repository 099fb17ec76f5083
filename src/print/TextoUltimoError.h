#pragma once
// The text of the last error of the printing code: what the system (errno) or
// the print scheduler (CUPS) said when an operation of a print job failed.
// The error messages of the bitmap printer and of the print run end with it.
#include <QString>

// The text of the last recorded error; "" when none was recorded (code 0).
QString TextoUltimoError();

// Records a system error code (an errno value; 0 clears the last error).
void FijaUltimoError(int codigo);
// Records an error given by its own text (the scheduler's, a file's).
void FijaUltimoError(const QString& texto);
