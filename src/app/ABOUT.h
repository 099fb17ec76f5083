#pragma once
// The about box: product name, the program's version, a one-line description,
// the maker's web page and the third-party notices beside the program.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);

    // Click on the web address: opens it in the browser; a failure is not reported.
    void Label1Click();
    // Click on the notices link: opens THIRD_PARTY_NOTICES.txt of the program's folder.
    void lblThirdPartyNoticesClick();

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Label1 = nullptr; // the web address
    QLabel* Comments = nullptr;
    QLabel* lblThirdPartyNotices = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
};
