// window-bench: the program's start-up as app/main.cpp does it (the
// application object with its title and icon, the real TForm1, whose
// constructor runs FormCreate and loads "ErrCode.txt" from the working
// directory, then show and the message loop), ended right after the
// window's first paint. Exit code 2 when no paint came within 10 s.
// Keep it in step with app/main.cpp.

#include "app/SMS.h"
#include "app/TApplication.h"
#include "bench/FirstPaint.h"

int main(int argc, char** argv) {
    httpsms::TApplication application(argc, argv);
    httpsms::TForm1 form1;
    httpsms::bench::QuitAfterFirstPaint(form1, "window-bench");
    form1.show();
    return application.exec();
}
