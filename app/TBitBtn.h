#pragma once
// A push button with a picture that behaves like a dialog's button: Enter
// or Space on it clicks it, its access key clicks it at once without taking
// the focus (upper or lower case alike), and while any button of the window
// has the focus the access letter alone clicks its button too. A button with
// the focus shows it, however the focus came.

#include <QPushButton>

namespace httpsms {

class TBitBtn : public QPushButton {
    Q_OBJECT

  public:
    TBitBtn(const QString& name, const QString& text, const QIcon& icon, QWidget* parent);

    // The letter after "&" in the text, upper case; 0 when there is none.
    QChar AccessLetter() const;

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    bool ClickButtonWithAccessLetter(QChar letter);
};

} // namespace httpsms
