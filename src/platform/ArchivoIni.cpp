#include "platform/ArchivoIni.h"

#include "platform/EscrituraSegura.h"

#include <QFile>
#include <vector>

namespace plataforma {

namespace {

const QByteArray MarcaUtf8("\xEF\xBB\xBF");

// One line of the file: its text from `inicio` to `fin` (line end excluded)
// and the start of the next line. A line ends at LF, CR LF or a lone CR, as
// in files written on any system.
struct Linea {
    qsizetype inicio = 0;
    qsizetype fin = 0;
    qsizetype siguiente = 0;
};

std::vector<Linea> Lineas(const QByteArray& c) {
    std::vector<Linea> lineas;
    qsizetype i = c.startsWith(MarcaUtf8) ? MarcaUtf8.size() : 0;
    while (i < c.size()) {
        Linea l;
        l.inicio = i;
        l.fin = i;
        while (l.fin < c.size() && c[l.fin] != '\n' && c[l.fin] != '\r')
            ++l.fin;
        l.siguiente = l.fin;
        if (l.siguiente < c.size() && c[l.siguiente] == '\r')
            ++l.siguiente;
        if (l.siguiente < c.size() && c[l.siguiente] == '\n')
            ++l.siguiente;
        lineas.push_back(l);
        i = l.siguiente;
    }
    return lineas;
}

// The line end new lines get: the file's own (CR LF, a lone CR or LF).
QByteArray SaltoDe(const QByteArray& c) {
    if (c.contains("\r\n"))
        return QByteArrayLiteral("\r\n");
    if (c.contains('\r') && !c.contains('\n'))
        return QByteArrayLiteral("\r");
    return QByteArrayLiteral("\n");
}

QString Texto(const QByteArray& c, const Linea& l) {
    return QString::fromUtf8(c.constData() + l.inicio, l.fin - l.inicio);
}

// The name of a section line ("[Pref]"), or nullopt for any other line.
std::optional<QString> NombreSeccion(const QString& linea) {
    const QString t = linea.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype cierre = t.indexOf(QLatin1Char(']'));
    return (cierre < 0 ? t.mid(1) : t.mid(1, cierre - 1)).trimmed();
}

// Where a key stands in the file.
struct Lugar {
    int seccion = -1;         // line of the section's header
    int ultimaDeSeccion = -1; // last line of the section that is not blank
    int clave = -1;           // line of the key
    QString valor;
};

Lugar Busca(const QByteArray& c, const std::vector<Linea>& lineas, const QString& seccion,
            const QString& clave) {
    Lugar lugar;
    bool dentro = false;
    for (int k = 0; k < static_cast<int>(lineas.size()); ++k) {
        const QString texto = Texto(c, lineas[k]);
        if (const auto nombre = NombreSeccion(texto)) {
            if (dentro)
                break; // only the first section of that name counts
            dentro = nombre->compare(seccion, Qt::CaseInsensitive) == 0;
            if (dentro)
                lugar.seccion = lugar.ultimaDeSeccion = k;
            continue;
        }
        if (!dentro)
            continue;
        if (!texto.trimmed().isEmpty())
            lugar.ultimaDeSeccion = k;
        const qsizetype igual = texto.indexOf(QLatin1Char('='));
        if (lugar.clave < 0 && igual >= 0 &&
            texto.left(igual).trimmed().compare(clave, Qt::CaseInsensitive) == 0) {
            lugar.clave = k;
            lugar.valor = texto.mid(igual + 1).trimmed();
        }
    }
    return lugar;
}

bool EsDigito(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

ArchivoIni::ArchivoIni(const QString& ruta) : ruta_(ruta) {
    QFile f(ruta);
    if (f.open(QIODevice::ReadOnly))
        contenido_ = f.readAll();
}

std::optional<QString> ArchivoIni::LeeTexto(const QString& seccion, const QString& clave) const {
    const Lugar lugar = Busca(contenido_, Lineas(contenido_), seccion.trimmed(), clave.trimmed());
    if (lugar.clave < 0)
        return std::nullopt;
    QString valor = lugar.valor;
    // A value in matching quotes is read without them.
    if (valor.size() >= 2 &&
        (valor.front() == QLatin1Char('"') || valor.front() == QLatin1Char('\'')) &&
        valor.back() == valor.front())
        valor = valor.mid(1, valor.size() - 2);
    return valor;
}

std::int32_t ArchivoIni::LeeEntero(const QString& seccion, const QString& clave,
                                   std::int32_t predeterminado) const {
    const std::optional<QString> texto = LeeTexto(seccion, clave);
    if (!texto)
        return predeterminado;
    return EnteroIni(*texto).value_or(predeterminado);
}

bool ArchivoIni::LeeBooleano(const QString& seccion, const QString& clave,
                             bool predeterminado) const {
    return LeeEntero(seccion, clave, predeterminado ? 1 : 0) != 0;
}

std::optional<QByteArray> ArchivoIni::ConClave(const QString& seccionPedida,
                                               const QString& clavePedida,
                                               const QString& valor) const {
    // Names are read without the blanks around them, so they are written so.
    const QString seccion = seccionPedida.trimmed();
    const QString clave = clavePedida.trimmed();
    const std::vector<Linea> lineas = Lineas(contenido_);
    const Lugar lugar = Busca(contenido_, lineas, seccion, clave);
    // New lines follow the file's own line ends.
    const QByteArray salto = SaltoDe(contenido_);
    // A name or value that no line could hold is not written.
    const auto salto_en = [](const QString& t) {
        return t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r'));
    };
    if (clave.isEmpty() || clave.contains(QLatin1Char('=')) || clave.startsWith(QLatin1Char('[')) ||
        clave.startsWith(QLatin1Char(';')) || seccion.contains(QLatin1Char(']')) ||
        salto_en(seccion) || salto_en(clave) || salto_en(valor))
        return std::nullopt;
    // A value with blanks around it, or in quotes of its own, is put in
    // quotes, which the reader takes off.
    const bool entreComillas =
        valor.size() >= 2 &&
        (valor.front() == QLatin1Char('"') || valor.front() == QLatin1Char('\'')) &&
        valor.back() == valor.front();
    const QString escrito = valor != valor.trimmed() || entreComillas
                                ? QLatin1Char('"') + valor + QLatin1Char('"')
                                : valor;
    const QByteArray linea = (clave + QLatin1Char('=') + escrito).toUtf8();

    QByteArray nuevo = contenido_;
    if (lugar.clave >= 0) {
        const Linea& l = lineas[lugar.clave];
        nuevo.replace(l.inicio, l.fin - l.inicio, linea);
    } else if (lugar.seccion >= 0) {
        // After the section's last line that is not blank.
        const Linea& l = lineas[lugar.ultimaDeSeccion];
        if (l.siguiente == l.fin) // the file's last line, without a line end
            nuevo.insert(l.fin, salto + linea);
        else
            nuevo.insert(l.siguiente, linea + salto);
    } else {
        if (!nuevo.isEmpty() && !nuevo.endsWith('\n') && !nuevo.endsWith('\r'))
            nuevo += salto;
        nuevo += QByteArray("[") + seccion.toUtf8() + "]" + salto + linea + salto;
    }

    return nuevo;
}

bool ArchivoIni::EscribeTexto(const QString& seccion, const QString& clave, const QString& valor) {
    const std::optional<QByteArray> nuevo = ConClave(seccion, clave, valor);
    if (!nuevo || EscribeArchivoSeguro(ruta_, *nuevo))
        return false;
    contenido_ = *nuevo;
    return true;
}

bool ArchivoIni::EscribeEntero(const QString& seccion, const QString& clave, std::int32_t valor) {
    return EscribeTexto(seccion, clave, QString::number(valor));
}

bool ArchivoIni::PonTexto(const QString& seccion, const QString& clave, const QString& valor) {
    const std::optional<QByteArray> nuevo = ConClave(seccion, clave, valor);
    if (!nuevo)
        return false;
    contenido_ = *nuevo;
    return true;
}

bool ArchivoIni::PonEntero(const QString& seccion, const QString& clave, std::int32_t valor) {
    return PonTexto(seccion, clave, QString::number(valor));
}

bool ArchivoIni::Guarda() {
    return !EscribeArchivoSeguro(ruta_, contenido_);
}

std::optional<std::int32_t> EnteroIni(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.size() > 2 && t[0] == QLatin1Char('0') &&
        (t[1] == QLatin1Char('x') || t[1] == QLatin1Char('X'))) {
        const QString hex = t.mid(2);
        if (hex.size() > 8)
            return std::nullopt;
        std::uint32_t v = 0;
        for (QChar c : hex) {
            const int d = EsDigito(c) ? c.unicode() - '0'
                          : (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                              ? c.toLower().unicode() - 'a' + 10
                              : -1;
            if (d < 0)
                return std::nullopt;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        return static_cast<std::int32_t>(v);
    }
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    if (i == t.size())
        return std::nullopt;
    for (qsizetype k = i; k < t.size(); ++k)
        if (!EsDigito(t[k]))
            return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

} // namespace plataforma
