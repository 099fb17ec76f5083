#pragma once
// The program's exception classes. `Exception` is the base of every error that
// the program raises with a text of its own; the printer raises `EPrinter`
// when no printer can be selected (`ESinRespuesta` when the print system does
// not answer), file writes raise `EInOutError`.
#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(const QString& mensaje) : Message(mensaje), utf8(mensaje.toUtf8()) {}
    const char* what() const noexcept override { return utf8.constData(); }
    QString Message;

private:
    QByteArray utf8;
};

// No printer can be selected, or the printer refused an operation.
class EPrinter : public Exception {
public:
    using Exception::Exception;
};

// The print system did not answer in time (a stopped or distant scheduler):
// what was asked is not known yet.
class ESinRespuesta : public EPrinter {
public:
    using EPrinter::EPrinter;
};

// The system ran out of a resource (memory for a picture, a device context).
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// A file could not be read or written.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};
