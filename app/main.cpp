#include "app/SMS.h"
#include "app/TApplication.h"

int main(int argc, char** argv) {
    httpsms::TApplication application(argc, argv);
    httpsms::TForm1 form1;
    form1.show();
    application.exec();
    return 0;
}
