// Qt's own texts in the window, the edit fields' menu and the message box's
// button, in the language of the locale the program starts in. Run once for
// each locale of the table, by the name ctest gives in LC_ALL.

#include "app/TApplication.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <memory>

using namespace httpsms;

namespace {

struct Expected {
    const char* locale;
    QStringList menu; // the edit field's menu, separators left out
    QString okButton;
};

// clang-format off
const Expected kTable[] = {
    {"C", {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}, "OK"},
    {"zh_TW", {"復原(&U)", "重做(&R)", "剪下(&T)", "複製(&C)", "貼上(&P)", "刪除", "全部選擇"}, "確定"},
};
// clang-format on

} // namespace

class QtTranslationTest : public QObject {
    Q_OBJECT

  private slots:
    void QtsTextsAreInTheLocalesLanguage();
};

void QtTranslationTest::QtsTextsAreInTheLocalesLanguage() {
    const QString locale = qEnvironmentVariable("LC_ALL").section(QLatin1Char('.'), 0, 0);
    const Expected* expected = nullptr;
    for (const Expected& row : kTable) {
        if (locale == QLatin1String(row.locale)) {
            expected = &row;
        }
    }
    QVERIFY2(expected != nullptr, qPrintable(QStringLiteral("no row for ") + locale));

    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts.append(action->text().section(QLatin1Char('\t'), 0, 0));
        }
    }
    QCOMPARE(texts, expected->menu);

    QMessageBox box(QMessageBox::Critical, QStringLiteral("t"), QStringLiteral("x"),
                    QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), expected->okButton);
}

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    QtTranslationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_QtTranslation.moc"
