// Build-time tool: turns a Markdown user guide into an A4 PDF document.
//   md2pdf <guide.md> <output.pdf> <title>
// Runs without a display (offscreen platform).
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>

namespace {
// Prints the message to stderr with the tool's prefix and returns 1, so main can return its result
// directly as the exit status.
int Falla(const QString& texto) {
    std::fprintf(stderr, "md2pdf: %s\n", qPrintable(texto));
    return 1;
}

// Headings in a dark blue, a little air around them.
void DaFormatoTitulos(QTextDocument& doc) {
    QTextCursor cursor(&doc);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Level 0 marks an ordinary paragraph; only Markdown headings have a level.
        const int nivel = b.blockFormat().headingLevel();
        if (nivel == 0)
            continue;
        cursor.setPosition(b.position());
        // A block's length counts its trailing separator, so subtracting 1 selects just the
        // heading text.
        cursor.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
        QTextCharFormat letra;
        letra.setForeground(QColor(0x1f, 0x3f, 0x7a));
        // Merging keeps the bold and size the Markdown import already gave the heading.
        cursor.mergeCharFormat(letra);
        QTextBlockFormat bloque;
        // A level-1 heading gets no top margin, so it sits at the top of the page.
        bloque.setTopMargin(nivel == 1 ? 0 : 14);
        bloque.setBottomMargin(6);
        cursor.mergeBlockFormat(bloque);
    }
}
} // namespace

int main(int argc, char** argv) {
    // The platform is chosen when QGuiApplication is constructed, so this must come first; a
    // platform the caller set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The list includes the program name, so 4 means exactly three arguments.
    if (args.size() != 4)
        return Falla(QStringLiteral("usage: md2pdf <guide.md> <output.pdf> <title>"));

    QFile entrada(args[1]);
    if (!entrada.open(QIODevice::ReadOnly | QIODevice::Text))
        return Falla(QStringLiteral("cannot read %1").arg(args[1]));
    const QString markdown = QString::fromUtf8(entrada.readAll());

    QTextDocument doc;
    QFont fuente(QStringLiteral("DejaVu Sans"));
    fuente.setStyleHint(QFont::SansSerif);
    fuente.setPointSizeF(10.5);
    doc.setDefaultFont(fuente);
    doc.setMarkdown(markdown);
    // Must follow setMarkdown, which replaces the whole content and its formats.
    DaFormatoTitulos(doc);
    doc.setMetaInformation(QTextDocument::DocumentTitle, args[3]);

    const QString salida = args[2];
    // Removing any old output keeps the final size check from seeing a stale file.
    QFile::remove(salida);
    {
        QPdfWriter pdf(salida);
        pdf.setTitle(args[3]);
        pdf.setCreator(QStringLiteral("Folimatic"));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        doc.print(&pdf); // 2 cm margins, page numbers at the foot
    }
    if (QFileInfo(salida).size() <= 0)
        return Falla(QStringLiteral("cannot write %1").arg(salida));
    return 0;
}
