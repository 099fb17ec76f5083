#pragma once
// The interface texts in Spanish, English and French, looked up by number.
#include <QString>
#include <atomic>
#include <cstdint>
#include <map>

// Current interface language: 0 Spanish (also every value but 1 and 2), 1 English, 2 French.
// Written by the window, read by any thread.
extern std::atomic<std::int32_t> IdiomaActual;

// The three tables, built once before any other static object of the program.
extern std::map<std::int32_t, QString> TextosES;
extern std::map<std::int32_t, QString> TextosEN;
extern std::map<std::int32_t, QString> TextosFR;

// The text of a number in the current language; "" when the table has no such
// number. The tables are never changed by a lookup, so any thread may look up.
const QString& TextoIdioma(std::int32_t id);
