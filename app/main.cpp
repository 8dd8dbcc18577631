#include "app/ApplicationTitle.h"
#include "app/SMS.h"
#include "app/TApplication.h"

#include <QIcon>

int main(int argc, char** argv) {
    httpsms::TApplication application(argc, argv);
    application.setApplicationName(
        httpsms::ApplicationTitle(QCoreApplication::applicationFilePath()));
    application.setWindowIcon(QIcon(QStringLiteral(":/httpsms/program.png")));
    httpsms::TForm1 form1;
    form1.show();
    application.exec();
    return 0;
}
