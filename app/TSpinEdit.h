#pragma once
// The proxy port field: a single-line edit with up and down arrows at its
// right end. Unlike a Qt spin box it has no limits and never rewrites or
// rejects its text: any text can be pasted in and stays as it is, and the
// value is whatever the text stands for (0 when it is no number).

#include <QLineEdit>

class QToolButton;

namespace httpsms {

class TSpinEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    // The text read by the spin edit value rule; never clamped.
    int Value() const;
    void SetValue(int value);

    // Adds `step` to the current value and writes it back as a plain
    // decimal number, wrapping around at the ends of the 32-bit range.
    void Step(int step);

    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }

  signals:
    // A typed key or a text committed by an input method was refused; the
    // field has beeped and left its text alone.
    void KeyRefused();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* MakeArrow(Qt::ArrowType arrow, const QString& name, int step);
    bool Accepts(const QKeyEvent& event) const;
    bool MayBeTyped(const QString& text) const;
    void Refuse(QEvent* event);

    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};

} // namespace httpsms
