// The window's shortcuts work right after any dialog closes: the window is
// active again, with the keyboard focus where it was, so that Ctrl+S saves
// without a click first.
#include "model/MyLabel.h"
#include "platform/Dialogos.h"
#include "support/VentanaPrueba.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

class AtajosTrasDialogos : public PruebaVentana {
protected:
    // Runs `abre` with Qt's own dialogs installed; the modal dialog it shows
    // is accepted or rejected once it is up. False when none showed.
    static bool CierraElDialogo(const std::function<void()>& abre, bool aceptar) {
        return AtiendeDialogoReal<QDialog>(abre, [aceptar](QDialog& d) {
            if (aceptar)
                d.accept();
            else
                d.reject();
        });
    }

    void Activa() {
        ventana().activateWindow();
        QApplication::setActiveWindow(&ventana());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana()));
    }
};

TEST_F(AtajosTrasDialogos, CtrlSGuardaJustoDespuesDeCadaDialogo) {
    auto& v = ventana();
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    MyLabel* e = Coloca(etTextoVariable, QPoint(100, 100));
    ASSERT_NE(e, nullptr);
    const struct {
        const char* nombre;
        std::function<void()> abre;
        bool aceptar;
    } casos[] = {
        {"font dialog, OK", [&] { QTest::mouseClick(v.BitBtn11, Qt::LeftButton); }, true},
        {"font dialog, Cancel", [&] { QTest::mouseClick(v.BitBtn11, Qt::LeftButton); }, false},
        {"colour dialog, OK", [&] { QTest::mouseClick(v.BitBtn6, Qt::LeftButton); }, true},
        {"list editor, Cancel", [&] { QTest::mouseClick(v.SpeedButton5, Qt::LeftButton); }, false},
        {"open dialog, Cancel", [&] { v.Abrir1->trigger(); }, false},
        // The question about unsaved changes, answered Cancel.
        {"question, Cancel", [&] { v.Nuevo1->trigger(); }, false},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        v.PageControl1->setCurrentIndex(2);
        Activa();
        const QString ruta = carpeta.filePath(QStringLiteral("p%1.fmc").arg(++n));
        v.rutaProyecto = ruta;
        v.MarcaModificado();
        ASSERT_TRUE(CierraElDialogo(c.abre, c.aceptar));
        QCoreApplication::processEvents();
        v.MarcaModificado();
        // The keys reach the window as they come from the keyboard: to the
        // widget with the focus, in the active window.
        EXPECT_EQ(QApplication::activeWindow(), &v);
        QWidget* foco = QApplication::focusWidget();
        if (foco) {
            EXPECT_EQ(foco->window(), &v);
        }
        QWidget* destino = foco ? foco : QApplication::activeWindow();
        ASSERT_NE(destino, nullptr);
        QTest::keyClick(destino, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(QFile::exists(ruta));
        EXPECT_FALSE(v.Modificado());
    }
}

} // namespace
