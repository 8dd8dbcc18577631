#include "app/WindowAccessibility.h"

#include "app/SpinEditAccessible.h"
#include "app/TSpinEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>

namespace httpsms {

namespace {

const char* const kLinkProperty = "httpsmsLink";

class LinkAccessible : public QAccessibleWidget {
  public:
    explicit LinkAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name || kind == QAccessible::Value) {
            return Label()->text();
        }
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::pressAction()) {
            emit Label()->linkActivated(Label()->text());
        }
    }

  private:
    QLabel* Label() const { return static_cast<QLabel*>(widget()); }
};

QAccessibleInterface* MakeInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("httpsms::TForm1")) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    if (className == QLatin1String("httpsms::TSpinEdit")) {
        return new SpinEditAccessible(static_cast<TSpinEdit*>(object));
    }
    if (className == QLatin1String("QLabel") && object->property(kLinkProperty).toBool()) {
        return new LinkAccessible(static_cast<QLabel*>(object));
    }
    return nullptr;
}

bool IsPasswordField(QObject* object) {
    const auto* edit = qobject_cast<QLineEdit*>(object);
    return edit != nullptr && edit->echoMode() != QLineEdit::Normal;
}

QString Masked(const QString& text) {
    return QString(text.size(), QLatin1Char('*'));
}

QAccessible::UpdateHandler g_next = nullptr;

void Deliver(QAccessibleEvent* event) {
    // With no handler of its own, updateAccessibility hands the event to
    // the platform's bridge.
    const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(g_next);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(self);
}

// A password field's line control reports each insertion, removal and
// replacement with the characters themselves, whatever its echo mode.
void FilterUpdate(QAccessibleEvent* event) {
    QObject* object = event->object();
    if (object == nullptr || !IsPasswordField(object)) {
        Deliver(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent masked(object, inserted->changePosition(),
                                          Masked(inserted->textInserted()));
        masked.setCursorPosition(inserted->cursorPosition());
        Deliver(&masked);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent masked(object, removed->changePosition(),
                                          Masked(removed->textRemoved()));
        masked.setCursorPosition(removed->cursorPosition());
        Deliver(&masked);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent masked(object, updated->changePosition(),
                                          Masked(updated->textRemoved()),
                                          Masked(updated->textInserted()));
        masked.setCursorPosition(updated->cursorPosition());
        Deliver(&masked);
        return;
    }
    case QAccessible::ValueChanged: {
        QAccessibleValueChangeEvent masked(object, Masked(static_cast<QLineEdit*>(object)->text()));
        Deliver(&masked);
        return;
    }
    default:
        Deliver(event);
        return;
    }
}

} // namespace

void InstallWindowAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(MakeInterface);
        g_next = QAccessible::installUpdateHandler(FilterUpdate);
        return true;
    }();
    (void)installed;
}

// A label reports its text as it is made, and the plain label's interface
// made then would stay in Qt's cache.
void PresentAsLink(QLabel* label) {
    label->setProperty(kLinkProperty, true);
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
    if (made != nullptr && made->role() != QAccessible::Link) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

} // namespace httpsms
