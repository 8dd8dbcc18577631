#pragma once
// A single-line edit with its caption label standing above it. Enter without
// a modifier asks for the window's default command, as in a dialog.

#include <QLineEdit>

class QLabel;

namespace httpsms {

class TLabeledEdit : public QLineEdit {
    Q_OBJECT

  public:
    // The label is a sibling named `name` + "Label", so that it stays
    // visible and positioned by the edit's parent.
    TLabeledEdit(const QString& name, const QString& labelText, QWidget* parent);

    // Places the edit and puts its label above it, aligned left, 3 pixels
    // clear of the edit, however high the label is.
    void Place(int left, int top, int width, int height);

    QLabel* EditLabel() const { return m_label; }

  signals:
    void DefaultCommandRequested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLabel* m_label;
};

// Sizes a label to its text, at the design's label height of 13 pixels,
// which the Ming faces of the design fill exactly. A face that draws taller
// (where the designed one is missing) gets its own height, so that no glyph
// is cut ("主機" would read "丰機").
void PlaceLabel(QLabel* label, int left, int top);
int LabelHeight(const QLabel* label);

} // namespace httpsms
